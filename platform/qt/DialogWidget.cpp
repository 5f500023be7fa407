#include "DialogWidget.h"

#include "AfxWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

DialogWidget::DialogWidget(AfxWindow* window) : m_window(window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void DialogWidget::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (m_window)
        m_window->Wnd()->SendMessage(message, wParam, lParam);
}

// The close box is the system menu's close command; the dialog decides what it does. A disabled
// window takes no input, its close box included: the window manager still offers the box, but a
// main window held disabled under a progress window must not end in the middle of the operation.
void DialogWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (isEnabled())
        Send(WM_SYSCOMMAND, SC_CLOSE, 0);
}

unsigned DialogWidget::DefaultButtonId() const
{
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && m_window)
        for (const auto& child : m_window->children)
            if (child->widget == focused)
                return child->id;
    if (m_window)
        for (const auto& child : m_window->children)
            if (child->kind == AfxKind::PushButton && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return child->id;
    return IDOK;
}

// The dialog manager's keys: Esc is "Cancel", Enter the focused or default button, Alt+Space
// the system menu.
void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        Send(WM_COMMAND, MAKEWPARAM(DefaultButtonId(), BN_CLICKED), 0);
    } else if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier && m_window) {
        AfxShowSystemMenu(m_window, mapToGlobal(QPoint(0, 0)));
    } else {
        QWidget::keyPressEvent(event);
    }
}

void DialogWidget::timerEvent(QTimerEvent* event)
{
    if (!m_window)
        return;
    const auto it = m_window->timers.find(event->timerId());
    if (it != m_window->timers.end())
        Send(WM_TIMER, it->second, 0);
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    if (!m_window) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    AfxPainter context{&painter};
    m_window->painting = &context;
    m_window->defaultPaint = false;
    Send(WM_PAINT, 0, 0);
    if (m_window)
        m_window->painting = nullptr;
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_window && (m_window->style & WS_SYSMENU))
        AfxShowSystemMenu(m_window, event->globalPos());
}

void DialogWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        update();
    QWidget::changeEvent(event);
}
