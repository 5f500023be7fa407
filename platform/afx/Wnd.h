// CWnd: a window of the platform, and the base of dialogs and controls. Messages reach a window
// through WindowProc, which offers them to the message map and otherwise to DefWindowProc, the
// platform's own handling. The window behind m_hWnd belongs to the Qt binding.
#pragma once

#include "CString.h"
#include "MsgMap.h"

class CDataExchange;
class CMenu;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The platform's handling of the message being handled now.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Text, state and geometry.
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void GetClientRect(RECT* rect) const;
    CWnd* GetDlgItem(int id) const;

    CMenu* GetSystemMenu(BOOL revert);
    HICON SetIcon(HICON icon, BOOL bigIcon);

    UINT_PTR SetTimer(UINT_PTR idEvent, UINT elapse, void* timerProc);
    BOOL KillTimer(UINT_PTR idEvent);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}

    // Attaches this object to control id of parent.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    virtual BOOL DestroyWindow();

    void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    HWND m_hWnd = nullptr;

protected:
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDestroy();
    void OnPaint();
    void OnTimer(UINT_PTR idEvent);

    friend struct AfxWindow;

private:
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CurrentMessage m_current;
};

int GetSystemMetrics(int index);

// Dispatches every message waiting for the thread, without waiting for one.
void AfxDispatchPendingMessages();
