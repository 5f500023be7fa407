// The Intel HEX reader of the conversion library, as a plain function over a character source and
// a byte sink, so that it can be exercised without files, windows or a framework. The loop itself
// is a template in HexReaderLoop.h, which the library runs over its own file and image types.
//
// It reads each record at fixed positions: ':' (tested, and taken as read when it is missing),
// two count digits, four address digits, two type digits, then either four digits of an address
// record (types 02 and 04) or count data bytes, and finally the two checksum digits. Line ends
// after the checksum may be CR LF, LF or any run of them. A record's bytes reach the sink only
// once its checksum has been found right, so a corrupted record never lands in the image. A record
// that lacks both its colon and a right checksum is passed over until the misplaced records have
// shown whether the input is Intel HEX at all; if it is, that record is the checksum error.
//
// Type 02 adds its segment value x 16 to the addresses after it (segment 0800 puts offset 0 at
// 0x8000, as every tool places it); type 04 gives the upper address bits from its whole 16-bit
// value. Whichever of the two came last holds for the records after it. Types 03 and 05 carry a start address, not
// memory contents, and write nothing. Every other type is data placed at its address; a record
// whose count is 0 ends the input, whatever its type.
#pragma once

#include <cstdint>

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; 255 for every other character, which is what makes a
// bad digit spoil the field it belongs to when the digits are combined by shift and OR.
std::uint8_t HexDigit(char ch);

class HexSource {
public:
    virtual ~HexSource() = default;
    // Stores the next character of the input in ch; false at the end of the input.
    virtual bool Next(char& ch) = 0;
};

class HexSink {
public:
    virtual ~HexSink() = default;
    // One data byte for offset (linear address) of the image.
    virtual void Write(std::uint32_t offset, std::uint8_t value) = 0;
    // Record number record (the first is 1) did not begin with ':'; reading goes on as if it had.
    virtual void Misplaced(std::uint32_t record) = 0;
};

enum class HexOutcome {
    Complete,          // a record of count 0 was read
    EndedEarly,        // the input ended before such a record
    NotHex,            // too many records did not begin with ':' for this to be Intel HEX
    BadChecksum,       // a record's bytes do not add up to 0 with its checksum
    BeyondTheImage,    // a record's data would reach kHexOffsetLimit or beyond
    BadAddressRecord,  // a type 02 or 04 record whose count is not 2
};

// Reading stops with NotHex at the misplaced record of this number (which is still reported).
inline constexpr int kHexMisplacedLimit = 8;
// No data byte is placed at or beyond this offset. A valid segment reaches no further than
// 0xFFFF0 + 0xFFFF; a first segment digit and an address field spoilt to all ones by bad digits
// give 0xFFFFFF, and a record adds at most 254 to its address. A type-04 record can name far higher
// addresses; their records stop the reading instead of growing the image to gigabytes.
inline constexpr std::uint32_t kHexOffsetLimit = 0x1000000 + 0x100;

// Where reading stopped, for someone who goes to that place in the file.
struct HexPlace {
    std::uint32_t record = 0;   // the record's number (1 for the first)
    std::uint32_t line = 0;     // its line (1 for the first); that of its bad character if it has one
    bool badCharacter = false;  // a character that is no hexadecimal digit stands where one belongs
    char character = 0;         // the first such character
};

// record receives the number of the record that reading stopped at (1 for the first).
HexOutcome ReadHex(HexSource& source, HexSink& sink, std::uint32_t& record);
HexOutcome ReadHex(HexSource& source, HexSink& sink, HexPlace& place);
HexOutcome ReadHex(HexSource& source, HexSink& sink);
