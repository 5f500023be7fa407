/*
 * Builds a dialog's top-level window and its controls from a resource template.
 * AfxCreateDialogWindow looks up the template and wraps a DialogWidget in an AfxWindow of kind
 * Dialog. It sizes the window in the dialog font's dialog units, then makes one child AfxWindow
 * and one Qt widget for each template item, in template order. Clicks and combo choices reach the
 * dialog as WM_COMMAND messages sent through the parent's Wnd(). The finished window is moved into
 * AfxRegisterTopLevel, and its result is what the caller gets back.
 */
#include "AfxWindow.h"
#include "DialogUnits.h"
#include "DialogWidget.h"
#include "Images.h"

#include "platform/afx/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

#include <cstring>

namespace {

// Class names are compared exactly and with case. Any class not listed, "STATIC" among them,
// becomes a Static, and any BUTTON type other than an auto check box or a group box,
// BS_DEFPUSHBUTTON included, becomes a push button.
AfxKind KindOf(const AfxDialogItem& item)
{
    const char* cls = item.windowClass;
    if (std::strcmp(cls, "BUTTON") == 0) {
        switch (item.style & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
            return AfxKind::CheckBox;
        case BS_GROUPBOX:
            return AfxKind::GroupBox;
        default:
            return AfxKind::PushButton;
        }
    }
    if (std::strcmp(cls, "EDIT") == 0)
        return AfxKind::Edit;
    if (std::strcmp(cls, "COMBOBOX") == 0)
        return AfxKind::ComboBox;
    if (std::strcmp(cls, "msctls_progress32") == 0)
        return AfxKind::Progress;
    if (std::strcmp(cls, "SysDateTimePick32") == 0)
        return AfxKind::DateTime;
    return AfxKind::Static;
}

// The control id goes in the low word and the notification code in the high word, with the
// control's own AfxWindow as lParam. A control without a parent sends nothing.
void Notify(AfxWindow* control, UINT code)
{
    if (control->parent)
        control->parent->Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(control->id, code),
                                            reinterpret_cast<LPARAM>(control));
}

QWidget* MakeWidget(AfxWindow* control, const AfxDialogItem& item, QWidget* parent)
{
    // Template text is UTF-8.
    const QString text = QString::fromUtf8(item.text);
    switch (control->kind) {
    case AfxKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // Enter is the dialog's to route; Qt's own default-button logic stays out of it.
        button->setAutoDefault(false);
        // Only BS_DEFPUSHBUTTON makes a button default, the same style test DialogWidget uses to
        // find the button Enter presses.
        button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, [control] { Notify(control, BN_CLICKED); });
        return button;
    }
    case AfxKind::CheckBox: {
        auto* box = new QCheckBox(text, parent);
        // clicked comes from the user's toggles, not from setChecked, so setting the state in code
        // sends no BN_CLICKED.
        QObject::connect(box, &QCheckBox::clicked, [control] { Notify(control, BN_CLICKED); });
        return box;
    }
    case AfxKind::GroupBox:
        return new QGroupBox(text, parent);
    case AfxKind::Edit:
        if (item.style & ES_MULTILINE)
            return new QPlainTextEdit(text, parent);
        return new QLineEdit(text, parent);
    case AfxKind::ComboBox: {
        // The combo starts with no items; the template's text is not used.
        auto* combo = new QComboBox(parent);
        // activated is the user's choice only, as the platform's selection-change notification is.
        QObject::connect(combo, &QComboBox::activated, [control] { Notify(control, CBN_SELCHANGE); });
        return combo;
    }
    case AfxKind::Progress: {
        // The bar runs from 0 to 100, starts empty and shows no percentage.
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    case AfxKind::DateTime: {
        // The picker starts at today's date and shows it in the locale's short format.
        auto* date = new QDateEdit(QDate::currentDate(), parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return date;
    }
    // Statics, and the Dialog kind that never comes from KindOf, fall through to the label below.
    case AfxKind::Static:
    case AfxKind::Dialog:
        break;
    }
    auto* label = new QLabel(parent);
    // A bitmap static shows the image named by imageId, and an unknown id gives an empty pixmap.
    if ((item.style & SS_TYPEMASK) == SS_BITMAP) {
        label->setPixmap(AfxBitmapPixmap(item.imageId));
    } else {
        // Plain text keeps markup in the template's text from being interpreted. Only SS_RIGHT
        // right-aligns; every other static type is left-aligned, and all are aligned to the top.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setAlignment(((item.style & SS_TYPEMASK) == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }
    return label;
}

QRect ControlRect(const AfxDialogItem& item, AfxKind kind, QWidget* widget, const DialogUnits& units)
{
    // With base units of 6 by 13, an item at x 10 with cy 14 gets x 10*6/4 = 15 and height 14*13/8
    // = 22.75, which rounds to 23.
    QRect r = units.ToPixels(item.x, item.y, item.cx, item.cy);
    if (kind == AfxKind::ComboBox) {
        // The template's height is the list dropped down; the closed box is as tall as it needs.
        r.setHeight(widget->sizeHint().height());
    } else if (kind == AfxKind::CheckBox) {
        // A check box narrower than its box would hide part of it; show at least the whole box.
        const int indicator = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
        // The extra 2 pixels go beyond the style's indicator width.
        if (r.width() < indicator + 2)
            r.setWidth(indicator + 2);
    } else if (kind == AfxKind::Static && (item.style & SS_TYPEMASK) == SS_BITMAP) {
        r.setSize(widget->sizeHint());  // a bitmap static takes the bitmap's own size
    }
    return r;
}

Qt::WindowFlags FlagsFor(const AfxDialogTemplate& dialog)
{
    // Only WS_EX_APPWINDOW makes a window of its own; every other dialog is a Qt::Dialog.
    // CustomizeWindowHint leaves just the title and the buttons added here.
    Qt::WindowFlags flags = (dialog.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A minimize button needs all three of a full caption, WS_MINIMIZEBOX and WS_EX_APPWINDOW.
    if ((dialog.style & WS_CAPTION) == WS_CAPTION && (dialog.style & WS_MINIMIZEBOX) &&
        (dialog.exStyle & WS_EX_APPWINDOW))
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

void FillSystemMenu(CMenu& menu, const AfxDialogTemplate& dialog, bool appWindow)
{
    // An app window gets Restore, Move, Minimize when its style allows it, and a separator. Any
    // other dialog gets only Move. Close always comes last.
    if (appWindow) {
        menu.AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
        menu.AppendMenu(MF_STRING, SC_MOVE, "&Move");
        if (dialog.style & WS_MINIMIZEBOX)
            menu.AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
        menu.AppendMenu(MF_SEPARATOR);
    } else {
        menu.AppendMenu(MF_STRING, SC_MOVE, "&Move");
    }
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
}

}  // namespace

AfxWindow* AfxRegisterTopLevel(std::unique_ptr<AfxWindow> window);

// Returns nullptr when no template has this id, and then nothing is created.
AfxWindow* AfxCreateDialogWindow(UINT templateId, CDialog* dialog, CWnd* owner)
{
    const AfxDialogTemplate* tmpl = AfxFindDialog(templateId);
    if (!tmpl)
        return nullptr;

    auto window = std::make_unique<AfxWindow>();
    window->kind = AfxKind::Dialog;
    window->id = templateId;
    window->style = tmpl->style;
    window->wnd = dialog;
    window->owner = owner;
    // The raw pointer stays valid after the unique_ptr is moved away at the end.
    AfxWindow* raw = window.get();

    auto* widget = new DialogWidget(raw);
    widget->setWindowFlags(FlagsFor(*tmpl));
    widget->setFont(DialogFont());
    widget->setWindowTitle(QString::fromUtf8(tmpl->caption));
    window->widget = widget;
    FillSystemMenu(window->systemMenu, *tmpl, (tmpl->exStyle & WS_EX_APPWINDOW) != 0);

    // The units are measured from the font just set, so the client size and every control use the
    // dialog font.
    const DialogUnits units(widget->font());
    const QRect client = units.ToPixels(0, 0, tmpl->cx, tmpl->cy);
    widget->setFixedSize(client.size());

    std::vector<QWidget*> groupBoxes;
    for (const AfxDialogItem& item : tmpl->items) {
        auto control = std::make_unique<AfxWindow>();
        control->kind = KindOf(item);
        control->id = item.id;
        control->style = item.style;
        control->parent = raw;
        QWidget* child = MakeWidget(control.get(), item, widget);
        // Each control's object name is "control" followed by its id.
        child->setObjectName(QString("control%1").arg(item.id));
        child->setGeometry(ControlRect(item, control->kind, child, units));
        child->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
        // A control without WS_VISIBLE stays hidden whatever its window does.
        child->setVisible((item.style & WS_VISIBLE) != 0);
        if (control->kind == AfxKind::GroupBox)
            groupBoxes.push_back(child);
        control->widget = child;
        raw->children.push_back(std::move(control));
    }
    // Group boxes frame the controls drawn over them.
    for (QWidget* box : groupBoxes)
        box->lower();

    if (owner && owner->m_hWnd && owner->m_hWnd->widget) {
        // winId() creates the native window, so windowHandle() is not null when the transient
        // parent is set.
        widget->winId();
        if (QWindow* handle = widget->windowHandle(); handle && owner->m_hWnd->widget->windowHandle())
            handle->setTransientParent(owner->m_hWnd->widget->windowHandle());
    }
    return AfxRegisterTopLevel(std::move(window));
}
