/*
 * Reads from a serial port either until a deadline or only what is already waiting. Each call
 * first builds a KeepTimeouts guard, whose destructor puts the port's own COMMTIMEOUTS back on
 * every return path.
 */
#include "LineReads.h"

#include <algorithm>

namespace {

constexpr DWORD kMaxDword = 0xFFFFFFFF;

// Puts the port's own time-outs back however the read ends.
class KeepTimeouts {
public:
    // When the current time-outs cannot be read, nothing is restored later and both reads return
    // 0.
    explicit KeepTimeouts(HANDLE port) : m_port(port), m_saved(GetCommTimeouts(port, &m_timeouts) != FALSE) {}
    ~KeepTimeouts()
    {
        if (m_saved)
            SetCommTimeouts(m_port, &m_timeouts);
    }
    KeepTimeouts(const KeepTimeouts&) = delete;
    KeepTimeouts& operator=(const KeepTimeouts&) = delete;

    bool Saved() const { return m_saved; }
    COMMTIMEOUTS With(DWORD interval, DWORD constant) const
    {
        // Starts from the saved settings so the write time-outs stay as they were; a zero
        // multiplier makes the budget independent of count.
        COMMTIMEOUTS t = m_timeouts;
        t.ReadIntervalTimeout = interval;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = constant;
        return t;
    }

private:
    HANDLE m_port;
    COMMTIMEOUTS m_timeouts{};
    bool m_saved;
};

DWORD Read(HANDLE port, BYTE* buffer, DWORD count, const COMMTIMEOUTS& timeouts, bool* lineFailed = nullptr)
{
    SetCommTimeouts(port, &timeouts);
    DWORD got = 0;
    const BOOL done = ReadFile(port, buffer, count, &got, nullptr);
    if (lineFailed)
        *lineFailed = done == FALSE;
    return got;
}

}  // namespace

DWORD ReadUntil(HANDLE port, BYTE* buffer, DWORD count, std::chrono::steady_clock::time_point until, bool* lineFailed)
{
    if (lineFailed)
        *lineFailed = false;
    const KeepTimeouts keep(port);
    if (!keep.Saved()) {
        if (lineFailed)
            *lineFailed = true;
        return 0;
    }
    if (count == 0)
        return 0;
    // Rounded up, so a deadline 0.4 ms away still waits 1 ms rather than taking the no-wait path.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    // A constant of 0 with no interval would mean "wait for all bytes"; a spent budget takes only
    // what is there.
    if (left <= 0)
        return Read(port, buffer, count, keep.With(kMaxDword, 0), lineFailed);
    return Read(port, buffer, count, keep.With(0, static_cast<DWORD>(std::min<long long>(left, kMaxDword - 1))),
                lineFailed);
}

DWORD TakeWaiting(HANDLE port, BYTE* buffer, DWORD count)
{
    const KeepTimeouts keep(port);
    if (!keep.Saved() || count == 0)
        return 0;
    return Read(port, buffer, count, keep.With(kMaxDword, 0));
}
