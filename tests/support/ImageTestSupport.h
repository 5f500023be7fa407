// What the COD tests share: the runtime's published sequence computed here on its own (so a test
// never checks the generator against itself), and Intel HEX text made record by record (tests/support).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HexText.h"

// The low bytes of the first count values of the runtime's sequence: state from 1,
// state = state x 214013 + 2531011 (mod 2^32), value = (state >> 16) & 0x7FFF.
inline std::vector<std::uint8_t> SequenceLowBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 214013u + 2531011u;
        bytes.push_back(static_cast<std::uint8_t>(((state >> 16) & 0x7FFF) & 0xFF));
    }
    return bytes;
}

// The plain data of a COD image, undone here byte by byte: data byte j minus key byte j mod 256.
inline std::vector<std::uint8_t> Unscramble(const std::string& cod)
{
    std::vector<std::uint8_t> plain;
    for (std::size_t j = 0; cod.size() >= 256 && j < cod.size() - 256; ++j)
        plain.push_back(static_cast<std::uint8_t>(cod[256 + j] - cod[j % 256]));
    return plain;
}
