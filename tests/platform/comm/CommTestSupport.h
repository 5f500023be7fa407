// What the serial tests share: opening a port as the program does, configuring it as the
// program does, and small measurements.
#pragma once

#include "platform/comm/Comm.h"

#include <chrono>
#include <string>

// CreateFileA with the program's arguments.
HANDLE OpenAsProgram(const std::string& name);

// The program's time-outs: reads 100 ms + 2 ms per byte, writes 1000 ms.
COMMTIMEOUTS ProgramTimeouts();

// What the program does right after opening: apply its time-outs, then read the line settings,
// set 9600 baud, 8 data bits, 2 stop bits, binary, no parity check, no DSR flow or sensitivity,
// and write them back. Returns SetCommState's result.
BOOL ConfigureAsProgram(HANDLE port);

// Descriptors this process has open, to catch an open that leaks one.
int OpenDescriptorCount();

// Waits (up to 2 s) until the tty on fd has at least count bytes waiting: a pty hands bytes from
// master to slave asynchronously.
bool WaitForInput(int fd, int count);

class Stopwatch {
public:
    double ElapsedMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
