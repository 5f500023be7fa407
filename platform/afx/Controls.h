// The control classes dialogs bind with DDX_Control. Each is a thin front to the messages the
// platform's control understands.
#pragma once

#include "Wnd.h"

class CButton : public CWnd {
public:
};

class CStatic : public CWnd {};

class CEdit : public CWnd {};

class CComboBox : public CWnd {
public:
    int AddString(LPCTSTR text);
    int GetCurSel() { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBText(int index, char* buffer);  // buffer of at least GetLBTextLen + 1 bytes
    void GetLBText(int index, CString& text);
    int GetLBTextLen(int index) { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper)
    {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
    }
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
};

class CDateTimeCtrl : public CWnd {};
