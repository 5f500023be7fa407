// The status poll: every tick of timer 1 shows the clock, makes one of the four status
// exchanges in turn, and copies the display fields to the controls; and the echo test.
#include "device/Exchanges.h"
#include "StatusPoll.h"
#include "device/StatusText.h"

#include "ManagerDlg.h"
#include "platform/afx/Prompts.h"

#include <ctime>

namespace {

// One counter for the whole program: the phase of a tick is its value modulo 4. 256 is a
// multiple of 4, so the rotation runs on unbroken through the wrap.
BYTE s_nTick = 0;

}  // namespace

BYTE& PollTickCounter()
{
    return s_nTick;
}

void CManagerDlg::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);
    ShowClock();
    // While the firmware writer holds the line a tick makes no exchange; its phase is not used
    // up either, so the query it would have made comes first when the line is free again.
    if (!m_bLineBusy) {
        const int phase = s_nTick % 4;
        ++s_nTick;
        ExchangeStatus(phase);
    }
    UpdateData(FALSE);
}

void CManagerDlg::ShowClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const CString clock = ClockText(local.tm_hour, local.tm_min, local.tm_sec);
    CString title;
    GetWindowText(title);
    if (title.Compare(clock) != 0)
        SetWindowText(clock);
}

void CManagerDlg::ExchangeStatus(int phase)
{
    switch (phase) {
    case 0: {
        const Readings readings = QueryReadings(m_hComm, m_lineRecord);
        CString* texts[4] = {&m_strT1, &m_strT2, &m_strT3, &m_strT4};
        for (int i = 0; i < 4; ++i)
            if (readings[static_cast<std::size_t>(i)])
                *texts[i] = ReadingText(i + 1, *readings[static_cast<std::size_t>(i)]);
        break;
    }
    case 1:
        if (const auto flags = QueryFlags(m_hComm, m_lineRecord)) {
            const auto bits = FlagBits(*flags);
            m_bFlag1 = bits[0];
            m_bFlag2 = bits[1];
            m_bFlag3 = bits[2];
            m_bFlag4 = bits[3];
        }
        break;
    case 2:
        if (const auto raw = QueryBattery(m_hComm, m_lineRecord)) {
            m_ctlBattery.SetPos(*raw);
            m_strVoltage = VoltageText(*raw);
        }
        break;
    default:
        if (const auto version = QueryVersion(m_hComm, m_lineRecord))
            m_strVersion = Cp1251ToUtf8(*version);
        break;
    }
}

void CManagerDlg::OnTest()
{
    if (EchoTest(m_hComm, m_lineRecord))
        AfxMessageBox("OK!!!", MB_OK);
}
