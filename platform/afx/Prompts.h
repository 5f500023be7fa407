// Everything that asks the user something goes through one interface: message boxes and the
// open-file dialog. The program uses the Qt implementation; tests install their own to record
// what would have been shown and to answer as scripted.
#pragma once

#include "AfxTypes.h"
#include "CString.h"

class AfxPrompts {
public:
    virtual ~AfxPrompts() = default;
    // Shows text with the given MB_ type under caption; returns the button pressed (IDOK...).
    virtual int MessageBox(const CString& text, const CString& caption, UINT type) = 0;
    // Runs an open-file dialog; filter is in the "Name|pattern|Name|pattern|" form. Returns TRUE
    // and the chosen path when the user confirmed, FALSE and an empty path when cancelled.
    virtual BOOL OpenFile(const CString& filter, DWORD flags, CString& path) = 0;
};

// Prompts for where nobody can answer: each message goes to stderr and is answered OK, and no
// file is ever chosen. Used until a window system installs its own.
class AfxTextPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    BOOL OpenFile(const CString& filter, DWORD flags, CString& path) override;
};

AfxPrompts& AfxGetPrompts();
// Installs prompts (nullptr restores the platform's own); returns the previous ones.
AfxPrompts* AfxSetPrompts(AfxPrompts* prompts);

// Shows text in a message box captioned with the application's name.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK);

// The window system's own prompts, installed by the Qt binding when the application starts.
void AfxSetPlatformPrompts(AfxPrompts* prompts);
