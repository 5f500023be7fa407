// How the device's line is set up: time-outs and line settings for a freshly opened port.
#pragma once

#include "platform/comm/Comm.h"

#include <string>

// A read of n bytes waits at most 100 + 2n ms; a write at most 1 s.
inline constexpr COMMTIMEOUTS kDeviceTimeouts = {
    0,     // ReadIntervalTimeout: no limit between two bytes of one read
    2,     // ReadTotalTimeoutMultiplier
    100,   // ReadTotalTimeoutConstant
    0,     // WriteTotalTimeoutMultiplier
    1000,  // WriteTotalTimeoutConstant
};

// 9600 baud, 8 data bits, two stop bits, no parity checking, no DSR flow control; every other
// field (the parity setting itself among them) stays as the port reported it.
void ApplyDeviceLineSettings(DCB& dcb);

// "ComN" opens the device the application profile's "PORTS" section names for it (Com2=/dev/ttyUSB0),
// else the platform's default. Installed once by each program that opens ports by name.
void UseProfilePortPaths();

// One line for stderr on a port that did not open or did not take the device's settings: the
// port, the device path it stands for, the reason, and the fix where there is one.
std::string PortFailureText(const std::string& portName, DWORD error);
