// The main window's serial connection: opening the chosen port and reopening it on a new choice.
#include "device/PortSettings.h"
#include "device/RememberedPort.h"

#include "ManagerDlg.h"
#include "PortList.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"

#include <cstdio>

namespace {

// The window's message stays as it always was; the reason goes to stderr for whoever looks. With
// no name the remembered choice named no port, and the line says what the profile holds instead.
void ReportPortFailure(const CString& portName, DWORD error)
{
    const std::string reason = portName.IsEmpty() ? UnchosenPortText() : PortFailureText(portName.str(), error);
    std::fprintf(stderr, "%s: %s\n", AfxGetAppName(), reason.c_str());
}

}  // namespace

BYTE CManagerDlg::OpenPort()
{
    if (m_hComm != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hComm);
        m_hComm = INVALID_HANDLE_VALUE;
    }
    m_lineRecord = LineRecord{};
    m_hComm = CreateFileA(m_strPort, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hComm == INVALID_HANDLE_VALUE) {
        ReportPortFailure(m_strPort, GetLastError());
        AfxMessageBox("Порт занят, либо не существует!", MB_ICONHAND);
        return 0xFF;
    }

    GetCommTimeouts(m_hComm, &m_timeouts);
    m_timeouts = kDeviceTimeouts;
    SetCommTimeouts(m_hComm, &m_timeouts);

    DCB dcb;
    GetCommState(m_hComm, &dcb);
    ApplyDeviceLineSettings(dcb);
    // A port that keeps other settings garbles every reply; the poll still runs, as it always did,
    // but the user learns why nothing sensible arrives.
    if (!SetCommState(m_hComm, &dcb))
        ReportPortFailure(m_strPort, GetLastError());
    return 0;
}

void CManagerDlg::OnSelchangePort()
{
    UpdateData(TRUE);
    m_strPort = SelectedPortName(m_cmbPort);
    OpenPort();
}
