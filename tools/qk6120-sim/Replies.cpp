#include "Replies.h"

#include <algorithm>
#include <cstring>

namespace qk6120 {

bool IsCommand(std::uint8_t byte)
{
    switch (byte) {
    case kCmdReadings:
    case kCmdFlags:
    case kCmdBattery:
    case kCmdVersion:
    case kCmdEcho:
    case kCmdWrite:
        return true;
    default:
        return false;
    }
}

std::uint8_t BlockSum(std::span<const std::uint8_t> block)
{
    std::uint8_t sum = 0;
    for (std::uint8_t byte : block)
        sum = static_cast<std::uint8_t>(sum + byte);
    return sum;
}

Bytes ReadingsReply(const std::array<float, 4>& readings)
{
    static_assert(sizeof(float) == 4);
    Bytes reply;
    reply.reserve(16);
    for (float value : readings) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            reply.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return reply;
}

Bytes FlagsReply(std::uint8_t flags)
{
    return Bytes{flags};
}

Bytes BatteryReply(std::uint16_t battery)
{
    return Bytes{static_cast<std::uint8_t>(battery & 0xFF), static_cast<std::uint8_t>(battery >> 8)};
}

Bytes VersionReply(std::span<const std::uint8_t> text)
{
    const std::size_t length = std::min(text.size(), kMaxVersionLength);
    // Sized once and filled in place: growing a two-byte vector by insert() makes GCC 12 at -O2
    // warn about a copy past its end (a false -Warray-bounds), which stops a -Werror build.
    Bytes reply(2 + length);
    reply[0] = kCmdVersion;
    reply[1] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length, reply.begin() + 2);
    return reply;
}

}  // namespace qk6120
