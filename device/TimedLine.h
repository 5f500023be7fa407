// The line as the write command judges it: when what was written can have reached the device at
// the earliest, and one reply byte read by a deadline with the moment it was taken.
//
// A 9600 8N2 line carries a byte in 11 bit times. No byte of a write leaves before the write call
// is made, nor before the bytes written earlier have crossed, so "the moment before the call,
// plus the line time of everything still ahead of it" is a time no reply can beat, on a UART, a
// USB adapter (whose write may return after part of it has gone out) or a pseudo-terminal with a
// real line behind it.
#pragma once

#include "LineReads.h"

#include "platform/comm/Comm.h"

#include <chrono>

class LineClock {
public:
    using Clock = std::chrono::steady_clock;

    // Sends count bytes in one write, stamped with the moment before the call; returns when the
    // last of them can have reached the device, at the earliest.
    Clock::time_point Send(HANDLE port, const BYTE* bytes, DWORD count);
    // The same bookkeeping without a port, for a write made at `before`.
    Clock::time_point Written(Clock::time_point before, DWORD count);

private:
    Clock::time_point m_crossed{};
};

enum class ByteRead {
    Arrived,
    TimedOut,
    LineFailed,  // no port, or the line hung up: nothing more can come
};

struct TimedByte {
    ByteRead read = ByteRead::TimedOut;
    BYTE byte = 0;
    std::chrono::steady_clock::time_point takenAt{};  // when the read returned it
};

// One byte, waiting at most until `until` (a deadline already passed takes only what waits).
TimedByte ReadByteUntil(HANDLE port, std::chrono::steady_clock::time_point until);
