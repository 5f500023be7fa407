// A small modeless window that shows how far a long operation has come while it runs inside a
// handler: a bar, a percentage and a Cancel button. While it exists its owner is disabled; each
// new position first dispatches the messages waiting for the thread, so windows stay painted and
// the poll timer keeps ticking.
#pragma once

#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"

class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(UINT captionId = 0);
    ~CProgressDlg() override;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Creates the window, disabling an enabled owner (the main window when pOwner is NULL).
    BOOL Create(CWnd* pOwner = nullptr);
    void SetBarRange(int lower, int upper);
    // Dispatches waiting messages, moves the bar, shows the percentage; returns the previous
    // position.
    int SetBarPos(int pos);
    // Gives the owner back its input, then destroys the window.
    BOOL DestroyWindow() override;

    CProgressCtrl m_bar;
    UINT m_captionId;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    BOOL m_cancelRequested = FALSE;
    BOOL m_ownerDisabled = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void DispatchPending();
    void ShowPercent(int pos);
    void RestoreOwner();
};

// The percentage of pos within lower..upper as the window shows it: truncated, 100 only at the
// top, other values taken modulo 100 keeping their sign. Equal bounds show 100.
int ProgressPercent(int pos, int lower, int upper);
