// The serial calls on Windows, passed to the system (win32/SerialPort.cpp) with the guarantees the
// POSIX side gives: only serial ports open, every call on a handle that is not an open port fails
// at once, reads and writes keep to their time-outs, and a write or flush is done when its bytes
// have left the port, within the write time-out of the bytes still queued.
#include "Comm.h"

#include "CommPort.h"
#include "win32/SerialPort.h"

#include "platform/afx/LastError.h"
#include "platform/afx/SystemWin32.h"

#include <memory>
#include <utility>

namespace {

namespace sys = comm::win32;

constexpr DWORD kQueuePollMs = 2;  // about two characters at 9600 baud

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

BOOL NotAPort()
{
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

sys::Timeouts SystemTimeouts(const COMMTIMEOUTS& t)
{
    return {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
            t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
}

// The DCB's bit fields in the order the system packs them.
DWORD PackFlags(const DCB& dcb)
{
    return dcb.fBinary | dcb.fParity << 1 | dcb.fOutxCtsFlow << 2 | dcb.fOutxDsrFlow << 3 | dcb.fDtrControl << 4 |
           dcb.fDsrSensitivity << 6 | dcb.fTXContinueOnXoff << 7 | dcb.fOutX << 8 | dcb.fInX << 9 |
           dcb.fErrorChar << 10 | dcb.fNull << 11 | dcb.fRtsControl << 12 | dcb.fAbortOnError << 14;
}

sys::LineState ToSystem(const DCB& dcb)
{
    sys::LineState state{};
    state.length = sizeof(sys::LineState);
    state.baudRate = dcb.BaudRate;
    state.flags = PackFlags(dcb);
    state.xonLim = dcb.XonLim;
    state.xoffLim = dcb.XoffLim;
    state.byteSize = dcb.ByteSize;
    state.parity = dcb.Parity;
    state.stopBits = dcb.StopBits;
    state.xonChar = dcb.XonChar;
    state.xoffChar = dcb.XoffChar;
    state.errorChar = dcb.ErrorChar;
    state.eofChar = dcb.EofChar;
    state.evtChar = dcb.EvtChar;
    return state;
}

DCB FromSystem(const sys::LineState& state)
{
    const DWORD f = state.flags;
    DCB dcb;
    dcb.BaudRate = state.baudRate;
    dcb.fBinary = (f >> 0) & 1u;
    dcb.fParity = (f >> 1) & 1u;
    dcb.fOutxCtsFlow = (f >> 2) & 1u;
    dcb.fOutxDsrFlow = (f >> 3) & 1u;
    dcb.fDtrControl = (f >> 4) & 3u;
    dcb.fDsrSensitivity = (f >> 6) & 1u;
    dcb.fTXContinueOnXoff = (f >> 7) & 1u;
    dcb.fOutX = (f >> 8) & 1u;
    dcb.fInX = (f >> 9) & 1u;
    dcb.fErrorChar = (f >> 10) & 1u;
    dcb.fNull = (f >> 11) & 1u;
    dcb.fRtsControl = (f >> 12) & 3u;
    dcb.fAbortOnError = (f >> 14) & 1u;
    dcb.XonLim = state.xonLim;
    dcb.XoffLim = state.xoffLim;
    dcb.ByteSize = state.byteSize;
    dcb.Parity = state.parity;
    dcb.StopBits = state.stopBits;
    dcb.XonChar = state.xonChar;
    dcb.XoffChar = state.xoffChar;
    dcb.ErrorChar = state.errorChar;
    dcb.EofChar = state.eofChar;
    dcb.EvtChar = state.evtChar;
    return dcb;
}

// Whether the port kept what decides the frame on the line.
bool LineTook(const DCB& wanted, const DCB& actual)
{
    return wanted.BaudRate == actual.BaudRate && wanted.ByteSize == actual.ByteSize &&
           wanted.StopBits == actual.StopBits && wanted.Parity == actual.Parity && wanted.fParity == actual.fParity &&
           wanted.fOutX == actual.fOutX && wanted.fInX == actual.fInX && wanted.fOutxCtsFlow == actual.fOutxCtsFlow;
}

// Waits until the output queue is empty, then lets the system finish the last characters. The
// wait is given up when the queue has not shrunk for the write time-out of the bytes still in
// it: a line stopped by flow control would otherwise hold the caller forever.
bool WaitUntilSent(const comm::CommPort& port)
{
    std::uint32_t lastQueued = 0;
    bool first = true;
    std::uint64_t stallAt = 0;
    bool limited = false;
    for (;;) {
        std::uint32_t queued = 0;
        if (!sys::OutputQueued(port.m_system, queued) || queued == 0)
            return sys::Flush(port.m_system);
        if (first || queued < lastQueued) {
            const std::uint64_t limit = std::uint64_t{port.m_timeouts.WriteTotalTimeoutConstant} +
                                        std::uint64_t{port.m_timeouts.WriteTotalTimeoutMultiplier} * queued;
            limited = limit != 0;
            stallAt = sys::NowMs() + limit;
        }
        first = false;
        lastQueued = queued;
        if (limited && sys::NowMs() >= stallAt) {
            SetLastError(ERROR_NOT_READY);
            return false;
        }
        sys::SleepMs(kQueuePollMs);
    }
}

// A port someone else holds refuses with "access denied"; for a port that means it is busy.
DWORD OpenFailure(DWORD error)
{
    return error == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : error;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*shareMode*/, void* /*security*/, DWORD disposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/)
{
    // A port is always opened exclusively and synchronously, whatever the share mode and flags say.
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (name == nullptr || (!reads && !writes) || disposition != OPEN_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = CommDevicePath(name);
    if (path.empty())
        return Fail(ERROR_FILE_NOT_FOUND);

    void* system = sys::Open(afx_win32::Utf16(path), reads, writes);
    if (system == nullptr)
        return Fail(OpenFailure(GetLastError()));
    sys::LineState state{};
    if (!sys::GetState(system, state)) {
        sys::Close(system);
        return Fail(ERROR_INVALID_FUNCTION);  // a device, but not a serial port
    }
    auto port = std::make_unique<comm::CommPort>();
    port->m_system = system;
    // A fresh port is binary, without XON/XOFF, and its time-outs are all 0, whatever the program
    // before left behind; speed, frame and parity stay as they were.
    DCB dcb = FromSystem(state);
    dcb.fBinary = 1;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    sys::SetState(system, ToSystem(dcb));
    sys::SetTimeouts(system, SystemTimeouts(port->m_timeouts));
    port->m_dcb = dcb;
    SetLastError(ERROR_SUCCESS);
    return comm::AdoptPort(std::move(port));
}

BOOL CloseHandle(HANDLE handle)
{
    const std::unique_ptr<comm::CommPort> port = comm::ReleasePort(handle);
    if (!port)
        return NotAPort();
    return sys::Close(port->m_system) ? TRUE : FALSE;
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || timeouts == nullptr)
        return NotAPort();
    *timeouts = port->m_timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts)
{
    comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || timeouts == nullptr)
        return NotAPort();
    if (!sys::SetTimeouts(port->m_system, SystemTimeouts(*timeouts)))
        return FALSE;
    port->m_timeouts = *timeouts;
    return TRUE;
}

BOOL GetCommState(HANDLE handle, DCB* dcb)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || dcb == nullptr)
        return NotAPort();
    sys::LineState state{};
    if (!sys::GetState(port->m_system, state))
        return FALSE;
    *dcb = FromSystem(state);
    dcb->DCBlength = sizeof(DCB);
    return TRUE;
}

BOOL SetCommState(HANDLE handle, const DCB* dcb)
{
    comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || dcb == nullptr)
        return NotAPort();
    sys::LineState actual{};
    if (!sys::SetState(port->m_system, ToSystem(*dcb)) || !sys::GetState(port->m_system, actual) ||
        !LineTook(*dcb, FromSystem(actual))) {
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    port->m_dcb = *dcb;
    return TRUE;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* bytesRead, void* overlapped)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || overlapped != nullptr || (buffer == nullptr && toRead != 0))
        return NotAPort();
    if (toRead == 0)
        return TRUE;
    std::uint32_t got = 0;
    const bool ok = sys::Read(port->m_system, buffer, toRead, got);
    if (bytesRead != nullptr)
        *bytesRead = got;
    return ok ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* bytesWritten, void* overlapped)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || overlapped != nullptr || (buffer == nullptr && toWrite != 0))
        return NotAPort();
    if (toWrite == 0)
        return TRUE;
    std::uint32_t put = 0;
    const bool ok = sys::Write(port->m_system, buffer, toWrite, put);
    if (bytesWritten != nullptr)
        *bytesWritten = put;
    if (!ok || put != toWrite) {
        if (ok)
            SetLastError(ERROR_NOT_READY);  // the write time-out passed with bytes still waiting
        return FALSE;
    }
    // A write is done when its bytes have left the port, not when the system took them: a reply
    // awaited right after it is then timed from the end of the command, as the device sees it.
    return WaitUntilSent(*port) ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr)
        return NotAPort();
    return WaitUntilSent(*port) ? TRUE : FALSE;
}

BOOL PurgeComm(HANDLE handle, DWORD flags)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr)
        return NotAPort();
    return sys::Purge(port->m_system, (flags & PURGE_RXCLEAR) != 0, (flags & PURGE_TXCLEAR) != 0) ? TRUE : FALSE;
}
