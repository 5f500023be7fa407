// The help engine: the help text the program's resources carry, in a window of its own.
#include "HelpText.h"
#include "System.h"

#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"

void CWinApp::OnHelp()
{
    WinHelp(0, HELP_CONTEXT);
}

void CWinApp::WinHelp(DWORD, UINT command)
{
    if (command == HELP_QUIT) {
        w32::CloseHelp();
        return;
    }
    const char* html = AfxFindHelp();
    w32::ShowHelp(m_strAppName.str() + " \xE2\x80\x94 Help", html ? HelpHtmlToText(html) : "No help is available.\n");
}
