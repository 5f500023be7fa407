#include "TimedLine.h"

#include <algorithm>

LineClock::Clock::time_point LineClock::Written(Clock::time_point before, DWORD count)
{
    m_crossed = std::max(m_crossed, before) + LineTime(count);
    return m_crossed;
}

LineClock::Clock::time_point LineClock::Send(HANDLE port, const BYTE* bytes, DWORD count)
{
    const Clock::time_point crossed = Written(Clock::now(), count);
    DWORD written = 0;
    WriteFile(port, bytes, count, &written, nullptr);
    return crossed;
}

TimedByte ReadByteUntil(HANDLE port, std::chrono::steady_clock::time_point until)
{
    TimedByte result;
    COMMTIMEOUTS own{};
    if (!GetCommTimeouts(port, &own)) {
        result.read = ByteRead::LineFailed;
        return result;
    }
    constexpr DWORD kMaxDword = 0xFFFFFFFF;
    COMMTIMEOUTS once = own;
    once.ReadTotalTimeoutMultiplier = 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    // A constant of 0 with no interval would wait for the byte however long it takes; a spent
    // budget takes only what is there.
    once.ReadIntervalTimeout = left <= 0 ? kMaxDword : 0;
    once.ReadTotalTimeoutConstant = left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, kMaxDword - 1));
    SetCommTimeouts(port, &once);
    DWORD got = 0;
    const BOOL alive = ReadFile(port, &result.byte, 1, &got, nullptr);
    result.takenAt = std::chrono::steady_clock::now();
    SetCommTimeouts(port, &own);
    result.read = got == 1 ? ByteRead::Arrived : alive ? ByteRead::TimedOut : ByteRead::LineFailed;
    return result;
}
