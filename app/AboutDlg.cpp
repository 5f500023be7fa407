/*
 * Builds the About box from its template; its message map and data exchange add nothing to the
 * base dialog's.
 */
#include "AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

const AFX_MSGMAP* CAboutDlg::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CDialog::GetThisMessageMap(), {}};
    return &map;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}
