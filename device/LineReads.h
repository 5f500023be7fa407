// Reads on the device's line with a bound of their own, for steps whose wait is not the port's
// per-read time-out: a whole exchange within its budget, what is waiting taken at once, a quiet
// check. Each call sets the read time-outs it needs and puts the port's own back before it returns.
#pragma once

#include "platform/comm/Comm.h"

#include <chrono>

// At 9600 baud with 8 data bits and two stop bits a byte is 11 bits on the wire.
inline constexpr std::chrono::microseconds kByteTime{11'000'000 / 9600};

constexpr std::chrono::microseconds LineTime(unsigned bytes)
{
    return kByteTime * bytes;
}

// Up to count bytes, waiting at most until `until`; returns how many arrived. A deadline already
// passed takes only what is waiting. *lineFailed, when given, tells whether the read ended because
// the line failed (a hang-up ends the wait at once) rather than by time or count.
DWORD ReadUntil(HANDLE port, BYTE* buffer, DWORD count, std::chrono::steady_clock::time_point until,
                bool* lineFailed = nullptr);

// What is waiting in the input, up to count bytes, without waiting for more.
DWORD TakeWaiting(HANDLE port, BYTE* buffer, DWORD count);
