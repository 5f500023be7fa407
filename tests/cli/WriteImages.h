// COD images for the write tests, and the bytes a write of one puts on the line.
#pragma once

#include "tools/qk6120-sim/Bytes.h"

#include <cstdint>
#include <random>
#include <string>

using qk6120::Bytes;

inline constexpr std::size_t kHeader = 256;
inline constexpr std::size_t kBlock = 128;
inline constexpr std::size_t kBlocks = 240;

inline std::uint8_t Sum(const std::uint8_t* block)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += block[i];
    return static_cast<std::uint8_t>(sum);
}

// A full COD image of random bytes; no block sums to "B", so only the model's faults reject.
inline std::string MakeCod(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string cod(kHeader + kBlock * kBlocks, '\0');
    for (char& c : cod)
        c = static_cast<char>(random());
    for (std::size_t start = kHeader; start + kBlock <= cod.size(); start += kBlock)
        if (Sum(reinterpret_cast<const std::uint8_t*>(&cod[start])) == 'B')
            ++cod[start];
    return cod;
}

// The bytes of a write as they cross the line: "W", the header, then each block and its sum.
inline Bytes Framed(const std::string& cod, std::size_t blocks)
{
    Bytes line;
    line.reserve(1 + kHeader + blocks * (kBlock + 1));
    line.push_back('W');
    line.insert(line.end(), cod.begin(), cod.begin() + kHeader);
    for (std::size_t k = 0; k < blocks; ++k) {
        const auto* block = reinterpret_cast<const std::uint8_t*>(&cod[kHeader + k * kBlock]);
        line.insert(line.end(), block, block + kBlock);
        line.push_back(Sum(block));
    }
    return line;
}
