#include "Exchanges.h"

#include "StatusExchange.h"

#include <cstdint>
#include <cstring>

Readings QueryReadings(HANDLE port, LineRecord& line)
{
    StatusExchange exchange(port, line, 16, 4);
    if (!exchange.Begin(kReadingQuery))
        return {};
    Readings readings;
    for (auto& reading : readings) {
        BYTE bytes[4];
        // Once a reading comes short the rest of the reply is out of step: its late bytes would
        // fill the next reading with the tail of this one (a device 150 ms late would show T1's
        // value as T2). The readings after it keep what they had, and the tick ends sooner.
        if (!exchange.ReadExactly(bytes, sizeof bytes))
            return readings;
        // Little-endian IEEE 754 single precision, as the device sends it.
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        reading = value;
    }
    if (!exchange.NothingFollows())
        return {};
    return readings;
}

std::optional<BYTE> QueryFlags(HANDLE port, LineRecord& line)
{
    StatusExchange exchange(port, line, 1, 1);
    BYTE flags = 0;
    if (!exchange.Begin(kFlagQuery) || !exchange.ReadExactly(&flags, 1) || !exchange.NothingFollows())
        return std::nullopt;
    return flags;
}

std::optional<WORD> QueryBattery(HANDLE port, LineRecord& line)
{
    StatusExchange exchange(port, line, 2, 2);
    BYTE bytes[2];
    if (!exchange.Begin(kBatteryQuery) || !exchange.ReadExactly(bytes, sizeof bytes) || !exchange.NothingFollows())
        return std::nullopt;
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

std::optional<std::string> QueryVersion(HANDLE port, LineRecord& line)
{
    StatusExchange exchange(port, line, 2, 1);
    if (!exchange.Begin(kVersionQuery) || !exchange.EchoCameBack(kVersionQuery))
        return std::nullopt;
    BYTE length = 0;
    if (!exchange.ReadExactly(&length, 1))
        return std::nullopt;
    exchange.Extend(2u + length, 1);
    std::string text;
    text.reserve(length);
    // One read per character, as the device paces its text.
    for (int i = 0; i < length; ++i) {
        BYTE ch = 0;
        if (!exchange.ReadExactly(&ch, 1))
            return std::nullopt;
        text.push_back(static_cast<char>(ch));
    }
    if (!exchange.NothingFollows())
        return std::nullopt;
    return text;
}

bool EchoTest(HANDLE port, LineRecord& line)
{
    StatusExchange exchange(port, line, 1, 1);
    return exchange.Begin(kEchoTest) && exchange.EchoCameBack(kEchoTest) && exchange.NothingFollows();
}
