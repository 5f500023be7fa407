// The main window: the device's live status, the port list and the commands. Its handlers are
// defined where their work lives: the window's own here, the device link's in device/, the
// conversion's in image/.
#pragma once

#include "device/LineRecord.h"
#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"
#include "platform/comm/Comm.h"

class CProgressDlg;

class CManagerDlg : public CDialog {
public:
    explicit CManagerDlg(CWnd* pParent = nullptr);
    // Releases the port and the progress window object; the window itself is gone by now.
    ~CManagerDlg() override;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Closes the held port and opens the one m_strPort names, configured for the device:
    // 0 when it is open, 0xFF when not (the user has been told).
    BYTE OpenPort();

    CString m_strPort;
    CProgressDlg* m_pProgress = nullptr;
    HANDLE m_hComm = INVALID_HANDLE_VALUE;
    COMMTIMEOUTS m_timeouts{};
    // What the status exchanges learnt of m_hComm's line; begun afresh with every open.
    LineRecord m_lineRecord;
    CDateTimeCtrl m_ctlArchiveDate;
    CProgressCtrl m_ctlBattery;
    CButton m_btnWrite;
    CComboBox m_cmbPort;
    CString m_strVersion;
    CString m_strVoltage;
    CString m_strInfo;
    CString m_strT1;
    CString m_strT2;
    CString m_strT3;
    CString m_strT4;
    BOOL m_bFlag1 = FALSE;
    BOOL m_bFlag2 = FALSE;
    BOOL m_bFlag3 = FALSE;
    BOOL m_bFlag4 = FALSE;
    HICON m_hIcon = nullptr;
    // Set while the firmware writer holds the serial line: poll ticks make no exchange then.
    BOOL m_bLineBusy = FALSE;
    // Set before the window is created: the template's hidden commands are shown.
    BOOL m_bServiceMode = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnDestroy();
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR nIDEvent);
    void OnSelchangePort();
    void OnSave();
    void OnTest();
    void OnFileOpen();
    void OnWrite();
    void OnExit();

private:
    void ShowClock();
    void ShowServiceCommands();
    void ExchangeStatus(int phase);
};
