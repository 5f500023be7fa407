// The QK6120's command bytes and the replies it builds for them, as plain functions.
#pragma once

#include "Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qk6120 {

inline constexpr std::uint8_t kCmdReadings = 't';
inline constexpr std::uint8_t kCmdFlags = 'l';
inline constexpr std::uint8_t kCmdBattery = 'b';
inline constexpr std::uint8_t kCmdVersion = 'V';
inline constexpr std::uint8_t kCmdEcho = 'E';
inline constexpr std::uint8_t kCmdWrite = 'W';
inline constexpr std::uint8_t kReject = 'B';

inline constexpr std::size_t kHeaderSize = 256;
inline constexpr std::size_t kBlockSize = 128;
inline constexpr std::size_t kBlockCount = 240;
inline constexpr std::size_t kMaxVersionLength = 255;

// True for the six command bytes the device answers.
bool IsCommand(std::uint8_t byte);

// The 8-bit sum of a block, carries dropped.
std::uint8_t BlockSum(std::span<const std::uint8_t> block);

// 16 bytes: T1..T4, each an IEEE 754 single, least significant byte first.
Bytes ReadingsReply(const std::array<float, 4>& readings);

// The flag byte as it stands.
Bytes FlagsReply(std::uint8_t flags);

// 2 bytes, least significant first.
Bytes BatteryReply(std::uint16_t battery);

// "V", the length byte and the text; the length byte cannot announce more than 255 bytes, so a
// longer text is cut there rather than sending a length that disagrees with the bytes.
Bytes VersionReply(std::span<const std::uint8_t> text);

}  // namespace qk6120
