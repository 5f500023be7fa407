// CDialog: a window made from a dialog template, run modally (DoModal) or modelessly (Create).
#pragma once

#include "Wnd.h"

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Runs the dialog until EndDialog; returns the value given to EndDialog, or -1 when the
    // window could not be created.
    virtual int DoModal();
    // Creates the dialog modelessly from template templateId.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // The owner a dialog gets when none is given: the application's main window, unless that is
    // the dialog itself.
    static CWnd* GetSafeOwner(CWnd* parent);

protected:
    BOOL CreateFromTemplate(UINT templateId, CWnd* parent);

    UINT m_templateId = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    bool m_running = false;
    int m_result = 0;
    class QEventLoop* m_loop = nullptr;  // the modal loop while DoModal runs
};
