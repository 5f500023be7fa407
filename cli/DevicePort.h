// A port opened for the device as kovra opens it: by "ComN" through the profile's [PORTS]
// mapping or by path, exclusively, with the device's time-outs and 9600 8N2.
#pragma once

#include "ExitCodes.h"

#include "platform/comm/Comm.h"

#include <string>

class DevicePort {
public:
    DevicePort() = default;
    ~DevicePort();
    DevicePort(const DevicePort&) = delete;
    DevicePort& operator=(const DevicePort&) = delete;
    DevicePort(DevicePort&& other) noexcept;
    DevicePort& operator=(DevicePort&& other) noexcept;

    // Opens and sets up name; on failure the exit code and a line for stderr.
    bool Open(const std::string& name);

    HANDLE Handle() const { return m_handle; }
    ExitCode FailureCode() const { return m_code; }
    const std::string& FailureText() const { return m_text; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    ExitCode m_code = ExitCode::Ok;
    std::string m_text;
};

// The port kovra has remembered in its profile ("Com2" on a first start); empty when the
// remembered choice names none.
std::string RememberedPort();
