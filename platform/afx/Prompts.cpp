/*
 * Chooses who answers the program's questions: prompts installed with AfxSetPrompts come first,
 * then the window system's, and otherwise a text fallback that writes to stderr. AfxMessageBox
 * sends each message down that chain, captioned with the application's name.
 */
#include "Prompts.h"

#include "WinApp.h"

#include <cstdio>

int AfxTextPrompts::MessageBox(const CString& text, const CString& caption, UINT)
{
    std::fprintf(stderr, "%s: %s\n", static_cast<LPCTSTR>(caption), static_cast<LPCTSTR>(text));
    return IDOK;
}

BOOL AfxTextPrompts::OpenFile(const CString&, DWORD, CString& path)
{
    path.Empty();
    return FALSE;
}

namespace {

AfxPrompts* installed = nullptr;
AfxPrompts* platformPrompts = nullptr;

}  // namespace

void AfxSetPlatformPrompts(AfxPrompts* prompts)
{
    platformPrompts = prompts;
}

AfxPrompts& AfxGetPrompts()
{
    // Built on first use, so prompts are available even if nothing was ever installed.
    static AfxTextPrompts fallback;
    if (installed)
        return *installed;
    return platformPrompts ? *platformPrompts : fallback;
}

AfxPrompts* AfxSetPrompts(AfxPrompts* prompts)
{
    // Returning the previous prompts lets a caller put them back when it is done.
    AfxPrompts* previous = installed;
    installed = prompts;
    return previous;
}

int AfxMessageBox(LPCTSTR text, UINT type)
{
    return AfxGetPrompts().MessageBox(CString(text), CString(AfxGetAppName()), type);
}
