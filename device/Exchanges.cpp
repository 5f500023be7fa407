#include "Exchanges.h"

#include "LineReads.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

void Send(HANDLE port, BYTE command)
{
    DWORD written = 0;
    WriteFile(port, &command, 1, &written, nullptr);
}

// A reply that came late belongs to an earlier exchange: left waiting, it would shift every
// later reply into the wrong field.
void DiscardWaitingInput(HANDLE port)
{
    PurgeComm(port, PURGE_RXCLEAR);
}

// The whole exchange's time: each read is bounded by the port's read time-out, but a device that
// trickles its reply one byte inside every read's bound would otherwise hold the window for as
// many read time-outs as the reply has bytes. The budget is the reply's time on the line plus one
// read time-out, counted from the moment the command has gone out.
class Budget {
public:
    Budget(HANDLE port, unsigned replyBytes, DWORD readSize)
        : m_port(port), m_start(Clock::now()), m_deadline(m_start + Allowance(replyBytes, readSize))
    {}

    // The reply turned out longer (a version text announced its length): the budget grows to it.
    void Extend(unsigned replyBytes, DWORD readSize) { m_deadline = m_start + Allowance(replyBytes, readSize); }

    bool ReadExactly(void* buffer, DWORD count) const
    {
        const auto perRead = Clock::now() + ReadTimeout(count);
        return ReadUntil(m_port, static_cast<BYTE*>(buffer), count, std::min(perRead, m_deadline)) == count;
    }

    // Reads an echo into a cell cleared first, so a missing reply never looks like the echo.
    bool EchoCameBack(BYTE command) const
    {
        BYTE cell = 0;
        ReadExactly(&cell, 1);
        return cell == command;
    }

private:
    std::chrono::milliseconds ReadTimeout(DWORD count) const
    {
        COMMTIMEOUTS t{};
        GetCommTimeouts(m_port, &t);
        return std::chrono::milliseconds(std::uint64_t{t.ReadTotalTimeoutConstant} +
                                         std::uint64_t{t.ReadTotalTimeoutMultiplier} * count);
    }
    Clock::duration Allowance(unsigned replyBytes, DWORD readSize) const
    {
        return LineTime(replyBytes) + ReadTimeout(readSize);
    }

    HANDLE m_port;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
};

}  // namespace

Readings QueryReadings(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kReadingQuery);
    const Budget budget(port, 16, 4);
    Readings readings;
    for (auto& reading : readings) {
        BYTE bytes[4];
        // Once a reading comes short the rest of the reply is out of step: its late bytes would
        // fill the next reading with the tail of this one (a device 150 ms late would show T1's
        // value as T2). The readings after it keep what they had, and the tick ends sooner.
        if (!budget.ReadExactly(bytes, sizeof bytes))
            break;
        // Little-endian IEEE 754 single precision, as the device sends it.
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        reading = value;
    }
    return readings;
}

std::optional<BYTE> QueryFlags(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kFlagQuery);
    const Budget budget(port, 1, 1);
    BYTE flags = 0;
    if (!budget.ReadExactly(&flags, 1))
        return std::nullopt;
    return flags;
}

std::optional<WORD> QueryBattery(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kBatteryQuery);
    const Budget budget(port, 2, 2);
    BYTE bytes[2];
    if (!budget.ReadExactly(bytes, sizeof bytes))
        return std::nullopt;
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

std::optional<std::string> QueryVersion(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kVersionQuery);
    Budget budget(port, 2, 1);
    if (!budget.EchoCameBack(kVersionQuery))
        return std::nullopt;
    BYTE length = 0;
    if (!budget.ReadExactly(&length, 1))
        return std::nullopt;
    budget.Extend(2u + length, 1);
    std::string text;
    text.reserve(length);
    // One read per character, as the device paces its text.
    for (int i = 0; i < length; ++i) {
        BYTE ch = 0;
        if (!budget.ReadExactly(&ch, 1))
            return std::nullopt;
        text.push_back(static_cast<char>(ch));
    }
    return text;
}

bool EchoTest(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kEchoTest);
    const Budget budget(port, 1, 1);
    return budget.EchoCameBack(kEchoTest);
}
