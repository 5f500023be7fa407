// The window behind an HWND in the Win32 binding: the system's window, the framework object
// attached to it, and what the framework keeps for it (its children in template order, the items
// it added to the system menu, the messages the system is handing it right now).
#pragma once

#include "System.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Resources.h"
#include "platform/afx/Wnd.h"

#include <memory>
#include <vector>

struct AfxPainter {
    w32::Paint* paint = nullptr;
};

struct AfxIcon {
    w32::Icon big = nullptr;    // 32 x 32
    w32::Icon small = nullptr;  // 16 x 16
};

struct AfxWindow {
    bool isDialog = false;
    UINT id = 0;
    DWORD style = 0;
    w32::Window system = nullptr;
    CWnd* wnd = nullptr;              // the framework object attached, if any
    std::unique_ptr<CWnd> temporary;  // answers GetDlgItem for controls nobody attached
    AfxWindow* parent = nullptr;
    std::vector<std::unique_ptr<AfxWindow>> children;  // template order

    // Dialogs.
    const AfxDialogTemplate* dialogTemplate = nullptr;
    CMenu systemMenu;  // the items the program added; the system keeps its own
    std::size_t menuItemsShown = 0;
    AfxPainter* painting = nullptr;  // set while a CPaintDC paints it

    // A message the system is handing the window: when its map passes it on to DefWindowProc, the
    // dialog manager does the platform's part once the handler returns.
    struct Handling {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool passOn;
    };
    std::vector<Handling> handling;

    CWnd* Wnd();  // the attached object, or a temporary one
    AfxWindow* Child(UINT childId) const;
};

// Makes the dialog of templateId for dialog, owned by owner; OnInitDialog runs inside. nullptr
// when there is no such template or the system refused it.
AfxWindow* AfxCreateDialogWindow(UINT templateId, CDialog* dialog, CWnd* owner);
// Destroys the system's window (WM_DESTROY reaches the map first) and lets the record go.
void AfxDestroyWindow(AfxWindow* window);
// The system's icon for the framework's, and back.
w32::Icon AfxSystemIcon(HICON icon, bool big);
HICON AfxIconOf(w32::Icon icon);
// A bitmap of the resources as the system's; made once, kept until the process ends.
w32::Bitmap AfxBitmapImage(const AfxImage16& image);
