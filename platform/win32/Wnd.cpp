// CWnd's operations on the system's window behind it.
#include "AfxWindow.h"

#include "platform/afx/WinApp.h"

#include <algorithm>

// Gives the CWnd bound to this window or, when none is bound, a CWnd made once, owned by this
// AfxWindow and pointed at it, so repeated calls return the same object.
CWnd* AfxWindow::Wnd()
{
    if (wnd)
        return wnd;
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = this;
    }
    return temporary.get();
}

AfxWindow* AfxWindow::Child(UINT childId) const
{
    // Linear search by control id; the first match wins, and null comes back when no child has the
    // id.
    for (const auto& child : children)
        if (child->id == childId)
            return child.get();
    return nullptr;
}

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    // A dialog's window dies with its object; a control's window outlives it and is only detached,
    // and only when it is still bound to this object.
    if (m_hWnd->isDialog) {
        // The object is going: the system's window goes without calling back into it.
        m_hWnd->wnd = nullptr;
        AfxDestroyWindow(m_hWnd);
    } else if (m_hWnd->wnd == this) {
        m_hWnd->wnd = nullptr;
    }
    m_hWnd = nullptr;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    AfxWindow* window = m_hWnd;
    if (!window || !window->system)
        return 0;
    // When a handler calls this for the very message now being handled, the innermost entry is
    // marked passOn and 0 is returned; the message is not sent to the system window from here.
    if (!window->handling.empty()) {
        AfxWindow::Handling& now = window->handling.back();
        if (now.message == message && now.wParam == wParam && now.lParam == lParam) {
            now.passOn = true;
            return 0;
        }
    }
    switch (message) {
    case WM_SETICON: {
        // The framework icon is turned into the system's icon of the matching size, and the
        // system's previous icon is turned back into a framework HICON.
        const bool big = wParam == ICON_BIG;
        const auto previous = w32::Send(window->system, message, wParam,
                                        reinterpret_cast<LPARAM>(AfxSystemIcon(reinterpret_cast<HICON>(lParam), big)));
        return reinterpret_cast<LRESULT>(AfxIconOf(reinterpret_cast<w32::Icon>(previous)));
    }
    case WM_ICONERASEBKGND: {
        // wParam holds the framework's painter, not a DC; the system gets the DC of its paint, or
        // null when there is no painter.
        const auto* painter = reinterpret_cast<const AfxPainter*>(wParam);
        return w32::Send(window->system, message,
                         reinterpret_cast<WPARAM>(painter ? w32::PaintDc(painter->paint) : nullptr), lParam);
    }
    default:
        return w32::Send(window->system, message, wParam, lParam);
    }
}

void CWnd::SetWindowText(LPCTSTR text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    auto* self = const_cast<CWnd*>(this);
    // Lengths come through the binding's Send, in UTF-8 bytes; a negative result counts as 0,
    // leaving a one-byte buffer.
    const auto length = static_cast<std::size_t>(std::max<LRESULT>(self->SendMessage(WM_GETTEXTLENGTH), 0));
    std::string buffer(length + 1, '\0');
    self->SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.c_str();
}

BOOL CWnd::ShowWindow(int command)
{
    return m_hWnd && m_hWnd->system && w32::Show(m_hWnd->system, command) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return m_hWnd && m_hWnd->system && w32::Enable(m_hWnd->system, enable != FALSE) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_hWnd->system && w32::IsEnabled(m_hWnd->system) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->system && w32::IsVisible(m_hWnd->system) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && m_hWnd->system && w32::IsMinimized(m_hWnd->system) ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{};
    if (m_hWnd && m_hWnd->system) {
        int width = 0;
        int height = 0;
        w32::ClientSize(m_hWnd->system, width, height);
        *rect = RECT{0, 0, width, height};
    }
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // Children come from the AfxWindow tree, not from the system, and a control with no bound CWnd
    // gets its temporary one.
    AfxWindow* child = m_hWnd ? m_hWnd->Child(static_cast<UINT>(id)) : nullptr;
    return child ? child->Wnd() : nullptr;
}

CMenu* CWnd::GetSystemMenu(BOOL)
{
    // Only dialogs with WS_SYSMENU have one; the argument is ignored and the menu is a member of
    // the window record.
    if (!m_hWnd || !m_hWnd->isDialog || !(m_hWnd->style & WS_SYSMENU))
        return nullptr;
    return &m_hWnd->systemMenu;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR idEvent, UINT elapse, void*)
{
    // The system's timer: a tick waits in the queue until handled, and never a second behind it.
    return m_hWnd && m_hWnd->system && w32::SetTimer(m_hWnd->system, idEvent, elapse) ? idEvent : 0;
}

BOOL CWnd::KillTimer(UINT_PTR idEvent)
{
    return m_hWnd && m_hWnd->system && w32::KillTimer(m_hWnd->system, idEvent) ? TRUE : FALSE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // After binding, the child's Wnd() returns this object rather than its temporary one.
    AfxWindow* child = parent && parent->m_hWnd ? parent->m_hWnd->Child(id) : nullptr;
    if (!child)
        return FALSE;
    child->wnd = this;
    m_hWnd = child;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // Only dialogs are destroyed; for controls and unbound objects the call returns FALSE.
    if (!m_hWnd || !m_hWnd->isDialog)
        return FALSE;
    AfxDestroyWindow(m_hWnd);
    return TRUE;
}

void CWnd::WinHelp(DWORD data, UINT command)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, command);
}

void AfxDispatchPendingMessages()
{
    w32::DispatchPending();
}
