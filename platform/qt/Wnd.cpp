// CWnd's operations on the window behind it.
#include "AfxWindow.h"
#include "DialogWidget.h"

#include "platform/afx/WinApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// Owns every top-level record registered here until AfxDestroyWindow takes it out. Pointers handed
// out stay valid while the vector grows, because only the unique_ptrs move.
std::vector<std::unique_ptr<AfxWindow>>& TopLevels()
{
    static std::vector<std::unique_ptr<AfxWindow>> windows;
    return windows;
}

// Depth first, clears the links between the tree's records and their CWnd objects, so those
// objects see a null m_hWnd instead of a freed record. A CWnd is cleared only if it still points
// at this record.
void DetachTree(AfxWindow* window)
{
    for (auto& child : window->children)
        DetachTree(child.get());
    if (window->wnd && window->wnd->m_hWnd == window)
        window->wnd->m_hWnd = nullptr;
    if (window->temporary)
        window->temporary->m_hWnd = nullptr;
    window->wnd = nullptr;
}

}  // namespace

// A control with no attached object gets one CWnd, made on first call and kept in the record.
// Repeated GetDlgItem calls therefore return the same pointer.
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

// Looks only at direct children and returns the first with the id, so a duplicate id later in
// template order is never found.
AfxWindow* AfxWindow::Child(UINT childId) const
{
    for (const auto& child : children)
        if (child->id == childId)
            return child.get();
    return nullptr;
}

AfxWindow* AfxRegisterTopLevel(std::unique_ptr<AfxWindow> window)
{
    TopLevels().push_back(std::move(window));
    return TopLevels().back().get();
}

// A record not registered as a top level, such as a child control or one already destroyed, is
// ignored; a second call does nothing.
void AfxDestroyWindow(AfxWindow* window)
{
    auto& windows = TopLevels();
    auto it = std::find_if(windows.begin(), windows.end(), [window](const auto& w) { return w.get() == window; });
    if (it == windows.end())
        return;
    std::unique_ptr<AfxWindow> owned = std::move(*it);
    windows.erase(it);
    DetachTree(owned.get());
    if (QWidget* widget = owned->widget) {
        static_cast<DialogWidget*>(widget)->Detach();
        widget->hide();
        // Deleted from the event loop: a message being handled may still be on this widget.
        widget->deleteLater();
    }
}

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    // Destroying a dialog's framework object destroys its window too. For other kinds, only the
    // record's link back is cleared, and only when it still names this object.
    if (m_hWnd->kind == AfxKind::Dialog) {
        AfxDestroyWindow(m_hWnd);
    } else if (m_hWnd->wnd == this) {
        m_hWnd->wnd = nullptr;
    }
    m_hWnd = nullptr;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return AfxDefaultProc(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCTSTR text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Asks for the length first, then sends a buffer one larger for the terminating zero; a length of
// 5 gives 6 bytes. Copying through c_str drops any zeros past a shorter answer.
void CWnd::GetWindowText(CString& text) const
{
    auto* self = const_cast<CWnd*>(this);
    const auto length = static_cast<std::size_t>(self->SendMessage(WM_GETTEXTLENGTH));
    std::string buffer(length + 1, '\0');
    self->SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.c_str();
}

// Returns whether the widget was visible before the call. Any command other than hide, minimize or
// restore just shows it.
BOOL CWnd::ShowWindow(int command)
{
    QWidget* widget = m_hWnd ? m_hWnd->widget.data() : nullptr;
    if (!widget)
        return FALSE;
    const BOOL wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

// Returns TRUE when the window was disabled before the call, whatever enable asks for.
BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* widget = m_hWnd ? m_hWnd->widget.data() : nullptr;
    if (!widget)
        return FALSE;
    const BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_hWnd->widget && m_hWnd->widget->isEnabled();
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->widget && m_hWnd->widget->isVisible();
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && m_hWnd->widget && m_hWnd->widget->isMinimized();
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{};
    if (m_hWnd && m_hWnd->widget)
        *rect = RECT{0, 0, m_hWnd->widget->width(), m_hWnd->widget->height()};
}

CWnd* CWnd::GetDlgItem(int id) const
{
    AfxWindow* child = m_hWnd ? m_hWnd->Child(static_cast<UINT>(id)) : nullptr;
    return child ? child->Wnd() : nullptr;
}

// Only dialogs whose style has WS_SYSMENU have a system menu. The flag is ignored.
CMenu* CWnd::GetSystemMenu(BOOL)
{
    if (!m_hWnd || m_hWnd->kind != AfxKind::Dialog || !(m_hWnd->style & WS_SYSMENU))
        return nullptr;
    return &m_hWnd->systemMenu;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

// A timer already using idEvent is stopped first, so setting it again restarts it. The record maps
// Qt's timer id back to idEvent; a Qt id of 0 means Qt could not start one.
UINT_PTR CWnd::SetTimer(UINT_PTR idEvent, UINT elapse, void*)
{
    QWidget* widget = m_hWnd ? m_hWnd->widget.data() : nullptr;
    if (!widget)
        return 0;
    KillTimer(idEvent);
    // A Qt timer, like the platform's, never queues a second tick behind one not yet handled.
    const int qtId = widget->startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    m_hWnd->timers[qtId] = idEvent;
    return idEvent;
}

BOOL CWnd::KillTimer(UINT_PTR idEvent)
{
    QWidget* widget = m_hWnd ? m_hWnd->widget.data() : nullptr;
    if (!widget)
        return FALSE;
    for (auto it = m_hWnd->timers.begin(); it != m_hWnd->timers.end(); ++it) {
        if (it->second == idEvent) {
            widget->killTimer(it->first);
            m_hWnd->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    AfxWindow* child = parent && parent->m_hWnd ? parent->m_hWnd->Child(id) : nullptr;
    if (!child)
        return FALSE;
    child->wnd = this;
    m_hWnd = child;
    return TRUE;
}

// m_hWnd is checked again because a WM_DESTROY handler may already have destroyed the window,
// which clears it.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || m_hWnd->kind != AfxKind::Dialog)
        return FALSE;
    SendMessage(WM_DESTROY);
    if (m_hWnd)
        AfxDestroyWindow(m_hWnd);
    return TRUE;
}

void CWnd::WinHelp(DWORD data, UINT command)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, command);
}

// Handles the events already queued and returns without waiting for more.
void AfxDispatchPendingMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
