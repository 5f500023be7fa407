// CWinApp: the application object. Its name is the program file's name without extension; its
// profile is the INI file <name>.INI in $XDG_CONFIG_HOME (default ~/.config).
#pragma once

#include "CString.h"
#include "MsgMap.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // The most recently constructed application object is the process's application: a library's
    // object is constructed when the library loads, before the program's own.
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const;
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) const;
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = "") const;
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) const;
    CString GetProfilePath() const;

    // Asks the help engine for the main window's help: the help text the resources carry.
    void OnHelp();
    void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    CString m_strAppName;
    // The arguments after the program's name, separated by single spaces, as the platform's
    // entry point hands them over; empty for a library or a test.
    CString m_lpCmdLine;
    CWnd* m_pMainWnd = nullptr;

private:
    CWinApp* m_previous = nullptr;
};

CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();

// Runs the application object the way the platform's entry point does: the Qt application is
// created, InitInstance runs, and ExitInstance follows when it returns FALSE.
int AfxWinMain(int argc, char** argv);
