// The platform's own handling of messages: what a control does with the messages sent to it,
// and what a dialog does with the messages its map leaves alone.
#include "AfxWindow.h"
#include "Images.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace {

// lParam is taken as a pointer to NUL-terminated UTF-8 text.
QString TextOf(LPARAM lParam)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(lParam));
}

LRESULT ComboProc(AfxWindow* window, QComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is read as a signed index, so (WPARAM)-1 becomes -1 and fails the range checks below.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
    case CB_ADDSTRING: {
        const QString text = TextOf(lParam);
        int at = combo->count();
        if (window->style & CBS_SORT) {
            // Sorted lists keep their items in case-insensitive order.
            at = 0;
            // Walks past every item that compares less than or equal, so equal items go after the
            // existing ones: with "a" and "C" present, adding "b" goes in at 1, which is also the
            // returned index.
            while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        combo->insertItem(at, text);
        // QComboBox makes the first item it receives current, so that choice is undone here.
        if (combo->count() == 1)
            combo->setCurrentIndex(-1);  // adding an item selects nothing
        return at;
    }
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETCURSEL:
        return combo->currentIndex();
    case CB_SETCURSEL:
        // An out-of-range index, -1 included, clears the selection and still reports CB_ERR.
        if (index < 0 || index >= combo->count()) {
            combo->setCurrentIndex(-1);
            // Cast through int so CB_ERR sign-extends to a negative LRESULT.
            return static_cast<LRESULT>(static_cast<int>(CB_ERR));
        }
        combo->setCurrentIndex(index);
        return index;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= combo->count())
            return static_cast<LRESULT>(static_cast<int>(CB_ERR));
        // Length in UTF-8 bytes without the terminator, matching what CB_GETLBTEXT copies before
        // its terminator.
        return static_cast<LRESULT>(combo->itemText(index).toUtf8().size());
    case CB_GETLBTEXT: {
        if (index < 0 || index >= combo->count())
            return static_cast<LRESULT>(static_cast<int>(CB_ERR));
        const QByteArray text = combo->itemText(index).toUtf8();
        // Copies size + 1 bytes, the terminator QByteArray keeps included; the buffer's size is
        // not passed, so the caller sizes it from CB_GETLBTEXTLEN plus one.
        std::memcpy(reinterpret_cast<char*>(lParam), text.constData(), static_cast<std::size_t>(text.size()) + 1);
        return text.size();
    }
    default:
        return 0;
    }
}

// The range and position live in the AfxWindow and are never read back from the QProgressBar; the
// bar only mirrors them.
LRESULT ProgressProc(AfxWindow* window, QProgressBar* bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE: {
        // The bar's bounds are 16-bit: what does not fit arrives as its low word.
        const LRESULT previous = MAKELPARAM(static_cast<unsigned>(window->lower), static_cast<unsigned>(window->upper));
        // For lParam = MAKELPARAM(0, 250), lower becomes 0 and upper 250.
        window->lower = LOWORD(static_cast<std::uintptr_t>(lParam));
        window->upper = HIWORD(static_cast<std::uintptr_t>(lParam));
        // An upper bound below the lower one collapses the range to the lower bound: with lower 50
        // and upper 10 the range is 50..50 and the position becomes 50.
        window->pos = std::clamp(window->pos, window->lower, std::max(window->lower, window->upper));
        bar->setRange(window->lower, std::max(window->lower, window->upper));
        bar->setValue(window->pos);
        return previous;
    }
    // With range 0..100, wParam 150 stores position 100; the position from before the call is
    // returned.
    case PBM_SETPOS: {
        const int previous = window->pos;
        // The bar clamps a position to its range.
        window->pos = std::clamp(static_cast<int>(static_cast<std::intptr_t>(wParam)), window->lower,
                                 std::max(window->lower, window->upper));
        bar->setValue(window->pos);
        return previous;
    }
    case PBM_GETPOS:
        return window->pos;
    case PBM_GETRANGE:
        // A nonzero wParam asks for the low limit, zero for the high limit.
        return wParam ? window->lower : window->upper;
    // The new step is stored and the previous one returned.
    case PBM_SETSTEP: {
        const int previous = window->step;
        window->step = static_cast<int>(static_cast<std::intptr_t>(wParam));
        return previous;
    }
    default:
        return 0;
    }
}

// Widgets without a text of their own, and that are not windows, keep their text in the afxText
// property that SetWidgetText writes.
QString WidgetText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (widget->isWindow())
        return widget->windowTitle();
    return widget->property("afxText").toString();
}

void SetWidgetText(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(text);
    else if (widget->isWindow())
        widget->setWindowTitle(text);
    else
        widget->setProperty("afxText", text);
}

LRESULT DialogProc(AfxWindow* window, QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits of a system command carry other information and are masked off before
        // matching.
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE:
            // A dialog turns its close command into "Cancel".
            window->Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        case SC_MINIMIZE:
            widget->showMinimized();
            break;
        case SC_RESTORE:
            widget->showNormal();
            break;
        case SC_MOVE:
            if (QWindow* handle = widget->windowHandle())
                handle->startSystemMove();
            break;
        default:
            break;
        }
        return 0;
    case WM_PAINT:
        // Only records that the default handling ran; nothing is drawn here.
        window->defaultPaint = true;
        return 0;
    case WM_ICONERASEBKGND:
        // wParam carries an AfxPainter rather than a device context; with no painter nothing is
        // filled, but 1 is still returned.
        if (auto* context = reinterpret_cast<AfxPainter*>(wParam); context && context->painter)
            context->painter->fillRect(widget->rect(), widget->palette().window());
        return 1;
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        // Any wParam other than ICON_BIG goes to the small slot.
        HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
        HICON previous = slot;
        slot = icon;
        // The window icon is rebuilt from both slots each time, so setting one does not drop the
        // other; every size of each becomes a pixmap.
        QIcon combined;
        for (HICON each : {window->bigIcon, window->smallIcon})
            if (each)
                for (const QSize& size : each->icon.availableSizes())
                    combined.addPixmap(each->icon.pixmap(size));
        widget->setWindowIcon(combined);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

}  // namespace

LRESULT AfxDefaultProc(AfxWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // QPointer becomes null once the widget is deleted; a missing window or widget answers 0 to
    // everything.
    QWidget* widget = window ? window->widget.data() : nullptr;
    if (!widget)
        return 0;
    // Text messages are handled the same way for every kind, before the kind decides the rest.
    switch (message) {
    case WM_SETTEXT:
        SetWidgetText(widget, TextOf(lParam));
        return TRUE;
    case WM_GETTEXT: {
        // wParam is the buffer's size in bytes, terminator included.
        const QByteArray text = WidgetText(widget).toUtf8();
        const std::size_t room = static_cast<std::size_t>(wParam);
        if (room == 0)
            return 0;
        // With wParam 5 and the text "Hello!" (6 bytes), 4 bytes "Hell" and a terminator are
        // written and 4 is returned.
        const std::size_t n = std::min(room - 1, static_cast<std::size_t>(text.size()));
        std::memcpy(reinterpret_cast<char*>(lParam), text.constData(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        // Counted in UTF-8 bytes, without the terminator, as WM_GETTEXT copies them.
        return WidgetText(widget).toUtf8().size();
    default:
        break;
    }
    // The kind decides the cast below, so the widget must be of the type its kind names.
    switch (window->kind) {
    case AfxKind::Dialog:
        return DialogProc(window, widget, message, wParam, lParam);
    case AfxKind::ComboBox:
        return ComboProc(window, static_cast<QComboBox*>(widget), message, wParam, lParam);
    case AfxKind::Progress:
        return ProgressProc(window, static_cast<QProgressBar*>(widget), message, wParam, lParam);
    case AfxKind::CheckBox:
        if (message == BM_GETCHECK)
            return static_cast<QAbstractButton*>(widget)->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK)
            static_cast<QAbstractButton*>(widget)->setChecked(wParam == BST_CHECKED);
        return 0;
    case AfxKind::PushButton:
        if (message == BM_CLICK)
            static_cast<QAbstractButton*>(widget)->click();
        return 0;
    default:
        return 0;
    }
}
