/*
 * Opens and owns the serial handle for the device. Open creates it with share mode 0, so no other
 * program can hold the port at the same time, then sets the time-outs and line settings. On
 * failure, Open stores an exit code and a stderr line, which callers read through FailureCode and
 * FailureText. The move operations hand the handle over and leave INVALID_HANDLE_VALUE behind, so
 * exactly one destructor closes it. RememberedPort turns the profile's stored index into a port
 * name.
 */
#include "DevicePort.h"

#include "Console.h"

#include "device/PortSettings.h"
#include "device/RememberedPort.h"
#include "platform/afx/WinApp.h"

#include <utility>

DevicePort::~DevicePort()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
}

// The source is left with INVALID_HANDLE_VALUE, so its destructor skips CloseHandle and the handle
// is closed only once, by the new owner.
DevicePort::DevicePort(DevicePort&& other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)), m_code(other.m_code),
      m_text(std::move(other.m_text))
{}

DevicePort& DevicePort::operator=(DevicePort&& other) noexcept
{
    // Without the self-move check, the handle would be closed first and then taken back from
    // itself as a dead handle.
    if (this != &other) {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        m_code = other.m_code;
        m_text = std::move(other.m_text);
    }
    return *this;
}

bool DevicePort::Open(const std::string& name)
{
    // A port that another program holds fails here with ERROR_SHARING_VIOLATION, which
    // PortOpenExitCode turns into PortBusy.
    m_handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        m_code = PortOpenExitCode(error);
        m_text = PortFailureText(name, error);
        return false;
    }
    SetCommTimeouts(m_handle, &kDeviceTimeouts);
    DCB dcb;
    GetCommState(m_handle, &dcb);
    ApplyDeviceLineSettings(dcb);
    // A port that keeps other settings garbles every reply: better no exchange than a wrong one.
    if (!SetCommState(m_handle, &dcb)) {
        const DWORD error = GetLastError();
        // The handle is reset after closing, so a failed Open leaves the object unopened and the
        // destructor does not close it a second time.
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        m_code = ExitCode::Io;
        m_text = PortFailureText(name, error);
        return false;
    }
    Console::Note(name + ": opened, 9600 8N2");
    return true;
}

std::string RememberedPort()
{
    const CWinApp* app = AfxGetApp();
    // Without an application object, the default index is used, as on a first start.
    const int index =
        app ? static_cast<int>(app->GetProfileInt(kPortSection, kPortEntry, kDefaultPortIndex)) : kDefaultPortIndex;
    return PortNameAt(index);
}
