// Whether a COD image carries exactly the data of a BIN image, both read a block at a time: the
// COD is decoded and compared with the BIN as it arrives, so neither is ever held whole.
#pragma once

#include "ByteStream.h"
#include "CodImage.h"

#include <cstddef>
#include <optional>

struct CodMatch {
    CodResult cod = CodResult::Done;  // how decoding the COD image ended
    bool binReadFailed = false;
    std::size_t carried = 0;   // data bytes the COD image carries
    std::size_t expected = 0;  // data bytes a COD image of the BIN image carries
    // The first data byte, below both lengths, where the two differ.
    std::optional<std::size_t> firstDifference;

    // Both read to their ends, and the COD carries the BIN image's data and nothing else.
    bool Same() const { return cod == CodResult::Done && !binReadFailed && carried == expected && !firstDifference; }
};

// Decodes cod (at most limit data bytes, as DecodeCod does) and compares it with bin.
CodMatch MatchCod(ByteSource& cod, ByteSource& bin, std::size_t limit = kCodDataLimit);
