#include "SerialPort.h"

#include <windows.h>

#include <cstring>

namespace comm::win32 {

static_assert(sizeof(LineState) == sizeof(DCB), "LineState mirrors the system's DCB");

void* Open(const std::wstring& path, bool read, bool write)
{
    const DWORD access = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
    // Share mode 0: a port is one program's at a time, as the device expects.
    const HANDLE port = CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return port == INVALID_HANDLE_VALUE ? nullptr : port;
}

bool Close(void* port)
{
    return CloseHandle(port) != 0;
}

bool SetTimeouts(void* port, const Timeouts& timeouts)
{
    COMMTIMEOUTS system{timeouts.readInterval, timeouts.readMultiplier, timeouts.readConstant,
                        timeouts.writeMultiplier, timeouts.writeConstant};
    return SetCommTimeouts(port, &system) != 0;
}

bool GetState(void* port, LineState& state)
{
    DCB system{};
    system.DCBlength = sizeof(DCB);
    if (!GetCommState(port, &system))
        return false;
    std::memcpy(&state, &system, sizeof system);
    return true;
}

bool SetState(void* port, const LineState& state)
{
    DCB system{};
    std::memcpy(&system, &state, sizeof system);
    system.DCBlength = sizeof(DCB);
    return SetCommState(port, &system) != 0;
}

bool Read(void* port, void* buffer, std::uint32_t count, std::uint32_t& got)
{
    DWORD n = 0;
    const BOOL ok = ReadFile(port, buffer, count, &n, nullptr);
    got = n;
    return ok != 0;
}

bool Write(void* port, const void* buffer, std::uint32_t count, std::uint32_t& put)
{
    DWORD n = 0;
    const BOOL ok = WriteFile(port, buffer, count, &n, nullptr);
    put = n;
    return ok != 0;
}

bool OutputQueued(void* port, std::uint32_t& queued)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status))
        return false;
    queued = status.cbOutQue;
    return true;
}

bool Flush(void* port)
{
    return FlushFileBuffers(port) != 0;
}

bool Purge(void* port, bool input, bool output)
{
    const DWORD flags = (input ? PURGE_RXCLEAR : 0) | (output ? PURGE_TXCLEAR : 0);
    return PurgeComm(port, flags) != 0;
}

std::uint64_t NowMs()
{
    return GetTickCount64();
}

void SleepMs(std::uint32_t ms)
{
    Sleep(ms);
}

}  // namespace comm::win32
