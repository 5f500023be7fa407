// The window behind an HWND: the Qt widget, the framework object attached to it, and the state
// the platform keeps for a window (its children, timers, system menu, a bar's range).
#pragma once

#include "platform/afx/Dialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Wnd.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QPainter;

enum class AfxKind { Dialog, PushButton, CheckBox, GroupBox, Static, Edit, ComboBox, Progress, DateTime };

struct AfxPainter {
    QPainter* painter;
};

struct AfxWindow {
    AfxKind kind = AfxKind::Dialog;
    UINT id = 0;
    DWORD style = 0;
    QPointer<QWidget> widget;
    CWnd* wnd = nullptr;              // the framework object attached, if any
    std::unique_ptr<CWnd> temporary;  // answers GetDlgItem for controls nobody attached
    AfxWindow* parent = nullptr;
    std::vector<std::unique_ptr<AfxWindow>> children;  // template order
    CWnd* owner = nullptr;                             // dialogs: the window they belong to

    // Dialogs.
    CMenu systemMenu;
    std::map<int, UINT_PTR> timers;  // Qt timer id -> the window's timer id
    AfxPainter* painting = nullptr;  // set while WM_PAINT is handled
    bool defaultPaint = false;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    // Progress bars: the platform's 16-bit range and the position within it.
    int lower = 0;
    int upper = 100;
    int pos = 0;
    int step = 10;

    CWnd* Wnd();  // the attached object, or a temporary one
    AfxWindow* Child(UINT childId) const;
};

// Builds the widgets of a dialog template, attached to dialog; nullptr when there is no such
// template. The window lives until AfxDestroyWindow.
AfxWindow* AfxCreateDialogWindow(UINT templateId, CDialog* dialog, CWnd* owner);
// The platform's handling of a message: control messages for controls, window messages for
// dialogs.
LRESULT AfxDefaultProc(AfxWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
void AfxDestroyWindow(AfxWindow* window);
void AfxShowSystemMenu(AfxWindow* window, const QPoint& globalPos);
