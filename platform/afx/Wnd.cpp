/*
 * Routes messages to a window. SendMessage calls WindowProc directly, which sends WM_COMMAND
 * through OnCommand and every other message to its message-map entry or to DefWindowProc. The
 * default On handlers pass the message being handled back to the platform through Default. The DDX
 * helpers copy values between dialog items and members, in the direction UpdateData chooses.
 */
#include "Wnd.h"

#include "DataExchange.h"
#include "Menu.h"
#include "WinApp.h"

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CCmdTarget::GetThisMessageMap(), {}};
    return &map;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default() needs the message being handled; nested messages restore the outer one after.
    const CurrentMessage outer = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            result = DefWindowProc(message, wParam, lParam);
    } else if (const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0)) {
        result = CallHandler(*entry, wParam, lParam);
    } else {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = outer;
    return result;
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (OnCmdMsg(id, code))
        return TRUE;
    // Commands nobody in the window handles go on to the application.
    CWinApp* app = AfxGetApp();
    // Only button clicks go on to the application. Any other code that nobody in the window
    // handles returns FALSE, and WindowProc then hands it to DefWindowProc.
    return app && code == BN_CLICKED && app->OnCmdMsg(id, code);
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // A control that is already attached keeps its window, so repeated exchanges subclass it only
    // once.
    if (!control.m_hWnd)
        control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    // A missing item leaves value untouched in either direction.
    if (!item)
        return;
    if (pDX->m_bSaveAndValidate)
        item->GetWindowText(value);
    else
        item->SetWindowText(value);
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value)
{
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!item)
        return;
    if (pDX->m_bSaveAndValidate)
        value = item->SendMessage(BM_GETCHECK) == BST_CHECKED ? TRUE : FALSE;
    else
        item->SendMessage(BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    m_items.push_back({flags, static_cast<UINT>(id), CString(text)});
    return TRUE;
}
