// The COD image: a 256-byte key, then the BIN image's data up to its last byte that is not 0xFF,
// each byte offset by the key byte of its position modulo 256.
#pragma once

#include "platform/afx/AfxTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

inline constexpr std::size_t kCodKeySize = 256;
using CodKey = std::array<BYTE, kCodKeySize>;

// 256 key bytes, K[0] first: the low bytes of the next 256 values of the runtime's sequence.
CodKey DrawCodKey();

// The number of BIN bytes a COD image carries: the 1-based position of the last byte that is not
// 0xFF, 0 when there is none.
std::size_t CodDataLength(std::span<const BYTE> bin);

constexpr BYTE ScrambleByte(BYTE plain, const CodKey& key, std::size_t position)
{
    return static_cast<BYTE>(plain + key[position % kCodKeySize]);
}

constexpr BYTE UnscrambleByte(BYTE scrambled, const CodKey& key, std::size_t position)
{
    return static_cast<BYTE>(scrambled - key[position % kCodKeySize]);
}

// The whole COD image of a BIN image, and back: the key, then the scrambled data.
std::vector<BYTE> EncodeCod(std::span<const BYTE> bin, const CodKey& key);
// The plain data of a COD image; an image shorter than its key has none.
std::vector<BYTE> DecodeCod(std::span<const BYTE> cod);
