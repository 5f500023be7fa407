#include "SerialPort.h"

#include <windows.h>

#include <cstring>
#include <cwctype>

namespace comm::win32 {

static_assert(sizeof(LineState) == sizeof(DCB), "LineState mirrors the system's DCB");

namespace {

// The system's handle of the port, and the claim on the port's name that keeps it ours.
struct Port {
    HANDLE file;
    HANDLE claim;
};

HANDLE File(void* port)
{
    return static_cast<Port*>(port)->file;
}

// A named object per port, held while the port is open: Windows refuses a second opener by
// itself, Wine does not, and a port two programs read is a port neither understands.
HANDLE ClaimName(const std::wstring& path)
{
    std::wstring name = L"Local\\kovra-serial-";
    for (wchar_t ch : path)
        name.push_back(ch == L'\\' ? L'/' : static_cast<wchar_t>(towupper(ch)));
    HANDLE claim = CreateMutexW(nullptr, FALSE, name.c_str());
    if (claim && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(claim);
        SetLastError(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    return claim;
}

}  // namespace

void* Open(const std::wstring& path, bool read, bool write)
{
    HANDLE claim = ClaimName(path);
    if (!claim)
        return nullptr;
    const DWORD access = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
    // Share mode 0: a port is one program's at a time, as the device expects.
    const HANDLE file = CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        CloseHandle(claim);
        SetLastError(reason);
        return nullptr;
    }
    return new Port{file, claim};
}

bool Close(void* port)
{
    auto* owned = static_cast<Port*>(port);
    const bool closed = CloseHandle(owned->file) != 0;
    CloseHandle(owned->claim);
    delete owned;
    return closed;
}

bool SetTimeouts(void* port, const Timeouts& timeouts)
{
    COMMTIMEOUTS system{timeouts.readInterval, timeouts.readMultiplier, timeouts.readConstant, timeouts.writeMultiplier,
                        timeouts.writeConstant};
    return SetCommTimeouts(File(port), &system) != 0;
}

bool GetState(void* port, LineState& state)
{
    DCB system{};
    system.DCBlength = sizeof(DCB);
    if (!GetCommState(File(port), &system))
        return false;
    std::memcpy(&state, &system, sizeof system);
    return true;
}

bool SetState(void* port, const LineState& state)
{
    DCB system{};
    std::memcpy(&system, &state, sizeof system);
    system.DCBlength = sizeof(DCB);
    return SetCommState(File(port), &system) != 0;
}

bool Read(void* port, void* buffer, std::uint32_t count, std::uint32_t& got)
{
    DWORD n = 0;
    const BOOL ok = ReadFile(File(port), buffer, count, &n, nullptr);
    got = n;
    return ok != 0;
}

bool Write(void* port, const void* buffer, std::uint32_t count, std::uint32_t& put)
{
    DWORD n = 0;
    const BOOL ok = WriteFile(File(port), buffer, count, &n, nullptr);
    put = n;
    return ok != 0;
}

bool OutputQueued(void* port, std::uint32_t& queued)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(File(port), &errors, &status))
        return false;
    queued = status.cbOutQue;
    return true;
}

bool Flush(void* port)
{
    return FlushFileBuffers(File(port)) != 0;
}

bool Purge(void* port, bool input, bool output)
{
    const DWORD flags = (input ? PURGE_RXCLEAR : 0) | (output ? PURGE_TXCLEAR : 0);
    return PurgeComm(File(port), flags) != 0;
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
