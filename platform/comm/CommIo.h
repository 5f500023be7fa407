// Transfers on a non-blocking tty descriptor, bounded by the port's time-out record. The
// descriptor is opened with O_NONBLOCK and every wait is a ppoll() up to a CLOCK_MONOTONIC
// deadline, so no call can block past its time-out in the kernel.
#pragma once

#include "Comm.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace comm {

// How long a read of n bytes may wait, from COMMTIMEOUTS:
// - ReadIntervalTimeout = MAXDWORD with both totals 0: take what is there and return at once.
// - ReadIntervalTimeout = MAXDWORD, multiplier = MAXDWORD, 0 < constant < MAXDWORD: return as
//   soon as any byte is there, or after constant ms.
// - otherwise: constant + n x multiplier ms in all (no limit when both are 0), and, when
//   ReadIntervalTimeout is not 0, at most that many ms from one byte to the next.
struct ReadPlan {
    bool m_limited = false;
    std::uint64_t m_totalMs = 0;
    std::uint64_t m_intervalMs = 0;  // 0: no limit between bytes
    bool m_anyByte = false;
};
ReadPlan PlanRead(const COMMTIMEOUTS& timeouts, DWORD count);

// WriteTotalTimeoutConstant + n x WriteTotalTimeoutMultiplier ms; nothing when both are 0.
std::optional<std::uint64_t> WriteLimitMs(const COMMTIMEOUTS& timeouts, DWORD count);

struct IoResult {
    std::size_t m_moved = 0;
    bool m_lineFailed = false;  // the other end hung up, or the descriptor reported an error
};

// Reads into buffer[0..count), returning when count bytes are in, the plan's time ran out, or
// the line failed. Only the first m_moved bytes of buffer are written.
IoResult ReadWithin(int fd, BYTE* buffer, std::size_t count, const ReadPlan& plan);

// Writes buffer[0..count), waiting for room in the output queue until limitMs has passed (no
// limit when absent).
IoResult WriteWithin(int fd, const BYTE* buffer, std::size_t count, std::optional<std::uint64_t> limitMs);

// Waits until the output queue is empty and the last character has left (tcdrain). The queue is
// watched first, and the wait is given up (false) when it has not shrunk for the write time-out
// of the bytes still queued: a line stopped by flow control would otherwise hold tcdrain, and the
// program, forever. With no write time-out it waits as long as it takes.
bool WaitUntilSent(int fd, const COMMTIMEOUTS& timeouts);

}  // namespace comm
