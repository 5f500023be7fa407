// The line's speed: 9600 baud, 8 data bits, no parity, 2 stop bits, so a byte is 11 bits on the
// wire and takes 11/9600 s = 1.1458 ms. A complete firmware write (31,217 bytes out, 241 back, one
// after the other because each block waits for its reply) needs 31,458 x 1.1458 ms = 36.05 s.
#pragma once

#include <chrono>
#include <cstddef>

namespace qk6120 {

inline constexpr long long kBaud = 9600;
inline constexpr long long kBitsPerByte = 11;  // start bit, 8 data bits, 2 stop bits
inline constexpr std::chrono::nanoseconds kByteTime{1'000'000'000LL * kBitsPerByte / kBaud};

constexpr std::chrono::nanoseconds LineTime(std::size_t bytes)
{
    return kByteTime * static_cast<long long>(bytes);
}

}  // namespace qk6120
