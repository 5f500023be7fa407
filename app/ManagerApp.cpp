#include "ManagerApp.h"

#include "ManagerDlg.h"
#include "ServiceOption.h"

#include "device/PortSettings.h"

CManagerApp theApp;

CManagerApp::CManagerApp()
{
    UseProfilePortPaths();
}

const AFX_MSGMAP* CManagerApp::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        ON_COMMAND(ID_HELP, &CWinApp::OnHelp),
    };
    static const AFX_MSGMAP map{CWinApp::GetThisMessageMap(), entries};
    return &map;
}

BOOL CManagerApp::InitInstance()
{
    CManagerDlg dlg;
    dlg.m_bServiceMode = HasServiceOption(m_lpCmdLine) ? TRUE : FALSE;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog has ended: no message loop of the framework's own is wanted.
    return FALSE;
}
