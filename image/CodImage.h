// The COD image: a 256-byte key, then the BIN image's data up to its last byte that is not 0xFF,
// each byte offset by the key byte of its position modulo 256.
//
// Encoding and decoding stream from a source to a sink in one pass: a run of 0xFF is held back
// until a byte that is not 0xFF follows it, so the trailing fill never reaches the sink and the
// BIN image is read only once.
#pragma once

#include "ByteStream.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t kCodKeySize = 256;
using CodKey = std::array<BYTE, kCodKeySize>;

// The most data a COD image carries: that of the largest BIN image the conversion makes (a
// record reaches at most 16 MiB + 256 bytes into the image). The device takes far less (the
// writer reads 32768 bytes of data), so a longer file is no image of ours, and a reader stops
// there instead of taking in whatever it is given.
inline constexpr std::size_t kCodDataLimit = 0x1000000 + 0x100;

// 256 key bytes, K[0] first: the low bytes of the next 256 values of the runtime's sequence.
CodKey DrawCodKey();

constexpr BYTE ScrambleByte(BYTE plain, const CodKey& key, std::size_t position)
{
    return static_cast<BYTE>(plain + key[position % kCodKeySize]);
}

constexpr BYTE UnscrambleByte(BYTE scrambled, const CodKey& key, std::size_t position)
{
    return static_cast<BYTE>(scrambled - key[position % kCodKeySize]);
}

enum class CodResult {
    Done,
    ReadFailed,   // the source failed before its end
    WriteFailed,  // the sink did not take what it was given
    NotCod,       // decoding: the source ended inside the key
    TooLong,      // decoding: the source carries more than the limit; nothing past it was read
};

// The key, then the scrambled data of the BIN image read from bin.
CodResult EncodeCod(ByteSource& bin, ByteSink& cod, const CodKey& key);
// The plain data of the COD image read from cod; the key is taken from its first 256 bytes. No
// more than limit data bytes are taken: the read stops one byte past it with TooLong, and what
// reached bin by then is to be thrown away.
CodResult DecodeCod(ByteSource& cod, ByteSink& bin, std::size_t limit = kCodDataLimit);

// The same over memory.
std::vector<BYTE> EncodeCod(std::span<const BYTE> bin, const CodKey& key);
// Nothing when the image is shorter than its key or carries more than limit bytes.
std::optional<std::vector<BYTE>> DecodeCod(std::span<const BYTE> cod, std::size_t limit = kCodDataLimit);
