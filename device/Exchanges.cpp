#include "Exchanges.h"

#include <cstring>

namespace {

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

bool ReadExactly(HANDLE port, void* buffer, DWORD count)
{
    DWORD got = 0;
    ReadFile(port, buffer, count, &got, nullptr);
    return got == count;
}

// Reads an echo into a cell cleared first, so a missing reply never looks like the echo.
bool EchoCameBack(HANDLE port, BYTE command)
{
    BYTE cell = 0;
    ReadExactly(port, &cell, 1);
    return cell == command;
}

}  // namespace

Readings QueryReadings(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kReadingQuery);
    Readings readings;
    for (auto& reading : readings) {
        BYTE bytes[4];
        // Once a reading comes short the rest of the reply is out of step: its late bytes would
        // fill the next reading with the tail of this one (a device 150 ms late would show T1's
        // value as T2). The readings after it keep what they had, and the tick ends sooner.
        if (!ReadExactly(port, bytes, sizeof bytes))
            break;
        // Little-endian IEEE 754 single precision, as the device sends it.
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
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
    BYTE flags = 0;
    if (!ReadExactly(port, &flags, 1))
        return std::nullopt;
    return flags;
}

std::optional<WORD> QueryBattery(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kBatteryQuery);
    BYTE bytes[2];
    if (!ReadExactly(port, bytes, sizeof bytes))
        return std::nullopt;
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

std::optional<std::string> QueryVersion(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kVersionQuery);
    if (!EchoCameBack(port, kVersionQuery))
        return std::nullopt;
    BYTE length = 0;
    if (!ReadExactly(port, &length, 1))
        return std::nullopt;
    std::string text;
    text.reserve(length);
    // One read per character, as the device paces its text.
    for (int i = 0; i < length; ++i) {
        BYTE ch = 0;
        if (!ReadExactly(port, &ch, 1))
            return std::nullopt;
        text.push_back(static_cast<char>(ch));
    }
    return text;
}

bool EchoTest(HANDLE port)
{
    DiscardWaitingInput(port);
    Send(port, kEchoTest);
    return EchoCameBack(port, kEchoTest);
}
