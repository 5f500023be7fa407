#include "StatusExchange.h"

#include "LineReads.h"

#include <algorithm>
#include <cstdint>

namespace {

// A device that goes on sending after its reply sends at the line's speed, a byte every 1.15 ms:
// several byte times, with room for a busy machine's scheduling, tell whether anything follows.
constexpr std::chrono::milliseconds kTrailingLook{10};

// A line flooded faster than it is read still ends the taking, so that the budget is looked at.
constexpr int kMaxTakeRounds = 16;

}  // namespace

StatusExchange::StatusExchange(HANDLE port, LineRecord& line, unsigned replyBytes, DWORD readSize)
    : m_port(port), m_line(line), m_open(GetCommTimeouts(port, &m_timeouts) != FALSE), m_start(Clock::now()),
      m_deadline(m_start + Allowance(replyBytes, readSize)), m_replyBytes(replyBytes)
{}

StatusExchange::~StatusExchange()
{
    if (m_sent && m_replyBytesCame && !m_whole)
        m_line.talking = true;
}

bool StatusExchange::Begin(BYTE command)
{
    if (!m_open)
        return false;
    // Bytes before the command answer nothing this exchange asked for.
    if (DiscardWaiting())
        m_line.talking = true;
    if (m_line.talking) {
        if (!WaitForQuiet())
            return false;
        m_line.talking = false;
    }
    // A command whose reply cannot come whole in time would only leave its reply to the next one.
    if (m_deadline - Clock::now() < LineTime(1 + m_replyBytes) + kTrailingLook)
        return false;
    DWORD written = 0;
    WriteFile(m_port, &command, 1, &written, nullptr);
    m_sent = true;
    return true;
}

void StatusExchange::Extend(unsigned replyBytes, DWORD readSize)
{
    m_deadline = m_start + Allowance(replyBytes, readSize);
}

bool StatusExchange::ReadExactly(void* buffer, DWORD count)
{
    if (!m_sent)
        return false;
    auto* bytes = static_cast<BYTE*>(buffer);
    const Clock::time_point until = Until(Clock::now() + ReadTimeout(count));
    DWORD got = 0;
    // One byte at a time while waiting, so that the record knows when the last one came.
    while (got < count) {
        const DWORD arrived = ReadUntil(m_port, bytes + got, 1, until);
        if (arrived == 0)
            break;
        got += arrived;
        got += TakeWaiting(m_port, bytes + got, count - got);
        m_replyBytesCame = true;
        Heard();
    }
    return got == count;
}

bool StatusExchange::EchoCameBack(BYTE command)
{
    BYTE cell = 0;
    ReadExactly(&cell, 1);
    return cell == command;
}

bool StatusExchange::NothingFollows()
{
    BYTE extra = 0;
    if (ReadUntil(m_port, &extra, 1, Until(Clock::now() + kTrailingLook)) != 0) {
        Heard();
        DiscardWaiting();
        return false;
    }
    m_whole = true;
    return true;
}

StatusExchange::Clock::duration StatusExchange::ReadTimeout(DWORD count) const
{
    return std::chrono::milliseconds(std::uint64_t{m_timeouts.ReadTotalTimeoutConstant} +
                                     std::uint64_t{m_timeouts.ReadTotalTimeoutMultiplier} * count);
}

StatusExchange::Clock::duration StatusExchange::Allowance(unsigned replyBytes, DWORD readSize) const
{
    return LineTime(1 + replyBytes) + ReadTimeout(readSize);
}

StatusExchange::Clock::time_point StatusExchange::Until(Clock::time_point wanted) const
{
    return std::min(wanted, m_deadline);
}

void StatusExchange::Heard()
{
    m_line.lastByte = Clock::now();
}

bool StatusExchange::DiscardWaiting()
{
    BYTE sink[256];
    bool any = false;
    for (int round = 0; round < kMaxTakeRounds; ++round) {
        const DWORD got = TakeWaiting(m_port, sink, sizeof sink);
        if (got == 0)
            break;
        any = true;
        Heard();
    }
    return any;
}

bool StatusExchange::WaitForQuiet()
{
    // The device may pause up to one read time-out between two bytes of one reply; a line quiet for
    // that long has nothing more of it to give.
    const Clock::duration quiet = ReadTimeout(1);
    for (;;) {
        const Clock::time_point quietAt = m_line.lastByte.value_or(Clock::time_point{}) + quiet;
        const Clock::time_point now = Clock::now();
        if (now >= quietAt)
            return true;
        if (now >= m_deadline)
            return false;
        BYTE sink = 0;
        bool lineFailed = false;
        if (ReadUntil(m_port, &sink, 1, Until(quietAt), &lineFailed) == 0) {
            if (lineFailed)
                return false;
            continue;
        }
        Heard();
        DiscardWaiting();
    }
}
