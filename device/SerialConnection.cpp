// The main window's serial connection: opening the chosen port and reopening it on a new choice.
#include "PortSettings.h"

#include "app/ManagerDlg.h"
#include "app/PortList.h"
#include "platform/afx/Prompts.h"

BYTE CManagerDlg::OpenPort()
{
    if (m_hComm != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hComm);
        m_hComm = INVALID_HANDLE_VALUE;
    }
    m_hComm = CreateFileA(m_strPort, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hComm == INVALID_HANDLE_VALUE) {
        AfxMessageBox("Порт занят, либо не существует!", MB_ICONHAND);
        return 0xFF;
    }

    GetCommTimeouts(m_hComm, &m_timeouts);
    m_timeouts = kDeviceTimeouts;
    SetCommTimeouts(m_hComm, &m_timeouts);

    DCB dcb;
    GetCommState(m_hComm, &dcb);
    ApplyDeviceLineSettings(dcb);
    SetCommState(m_hComm, &dcb);
    return 0;
}

void CManagerDlg::OnSelchangePort()
{
    UpdateData(TRUE);
    m_strPort = SelectedPortName(m_cmbPort);
    OpenPort();
}
