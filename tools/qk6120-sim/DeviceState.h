// What the device reports and how it accepts a block. The model copies it under its lock, so any
// thread may change it while the line is busy; a change shows in the next reply made.
#pragma once

#include "Bytes.h"

#include <array>
#include <cstdint>

namespace qk6120 {

struct DeviceState {
    std::array<float, 4> readings{23.5f, 5.0f, 123.456f, -0.04f};  // T1..T4
    std::uint8_t flags = 0xA0;    // bit 7 flag 1, bit 6 flag 2, bit 5 flag 3, bit 4 flag 4
    std::uint16_t battery = 512;  // raw reading
    Bytes version{'Q', 'K', '6', '1', '2', '0', ' ', 'v', '1', '.', '0'};  // raw bytes (Windows-1251)
    std::uint8_t acceptByte = 'O';                                         // reply to a block whose sum is right
    bool acceptEchoesSum = false;  // reply to a good block with its own sum byte instead
};

}  // namespace qk6120
