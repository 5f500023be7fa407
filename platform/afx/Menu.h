// CMenu: a window's system menu, kept by the framework (window managers here do not take items
// from programs). Its items reach the window as WM_SYSCOMMAND with their ids.
#pragma once

#include "CString.h"

#include <vector>

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT id;
        CString text;
    };

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};
