// The HEX reader as it was when it read one character per virtual call, kept unchanged as the
// reference that the library's reader is compared with: whatever the input, both must place the
// same bytes, report the same records and stop in the same way.
#pragma once

#include "hexconv/HexReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

HexOutcome ReferenceReadHex(HexSource& source, HexSink& sink, std::uint32_t& record);

// What a conversion shows and leaves: the message texts in order, and the image when one is made.
struct ConversionResult {
    std::vector<std::string> messages;
    std::optional<std::string> image;
};

// The conversion of the HEX file at hexPath as the library did it around the reference reader:
// the 0xFF fill written to the file at imagePath, then each byte written at its offset through the
// file's own positioning. The image is read back from that file when the reading was complete.
ConversionResult ReferenceConvert(const std::string& hexPath, const std::string& imagePath);
