// Intel HEX text made record by record, with the checksums a compiler would write, so that a
// fixture never carries a wrong checksum by accident.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One record with its checksum and CR LF, as compilers for the device write them.
inline std::string HexRecord(unsigned type, unsigned address, const std::vector<std::uint8_t>& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line = ":";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        line += digits[(byte >> 4) & 0xF];
        line += digits[byte & 0xF];
        sum += byte;
    };
    put(static_cast<unsigned>(data.size()));
    put((address >> 8) & 0xFF);
    put(address & 0xFF);
    put(type);
    for (std::uint8_t byte : data)
        put(byte);
    put((0x100 - (sum & 0xFF)) & 0xFF);
    return line + "\r\n";
}

// A record given as its text up to the checksum (":0100000042", digits of either case), with its
// checksum and CR LF appended; the digits are read here independently of the reader under test.
inline std::string Checksummed(std::string_view body)
{
    if (body.empty() || body[0] != ':' || body.size() % 2 != 1)
        throw std::invalid_argument("not a record body: " + std::string(body));
    unsigned sum = 0;
    for (std::size_t i = 1; i < body.size(); i += 2)
        sum += static_cast<unsigned>(std::stoul(std::string(body.substr(i, 2)), nullptr, 16));
    static const char digits[] = "0123456789ABCDEF";
    const unsigned checksum = (0x100 - (sum & 0xFF)) & 0xFF;
    return std::string(body) + digits[checksum >> 4] + digits[checksum & 0xF] + "\r\n";
}

inline std::string HexSegment(unsigned segment)
{
    return HexRecord(2, 0, {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment & 0xFF)});
}

// Type 04: the upper 16 bits of the addresses that follow.
inline std::string HexUpper(unsigned upper)
{
    return HexRecord(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)});
}

// Types 03 and 05: a start address of four bytes, as avr-gcc and objcopy --set-start write it.
inline std::string HexStart(unsigned type, std::uint32_t start)
{
    return HexRecord(type, 0,
                     {static_cast<std::uint8_t>(start >> 24), static_cast<std::uint8_t>(start >> 16),
                      static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start)});
}

inline std::string HexEnd()
{
    return ":00000001FF\r\n";
}
