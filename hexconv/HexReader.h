// The Intel HEX reader of the conversion library, as a plain function over a character source and
// a byte sink, so that it can be exercised without files, windows or a framework.
//
// It reads each record at fixed positions: ':' (tested, and taken as read when it is missing),
// two count digits, four address digits, two type digits, then either the first digit of a
// type-02 segment (the new base; the other three digits are passed over) or count data bytes,
// and finally the two checksum digits, which are passed over unread. Line ends after the checksum
// may be CR LF, LF or any run of them. Every type other than 02 is data placed at its address; a
// record whose count is 0 ends the input, whatever its type.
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
    Complete,    // a record of count 0 was read
    EndedEarly,  // the input ended before such a record
    NotHex,      // too many records did not begin with ':' for this to be Intel HEX
};

// Reading stops with NotHex at the misplaced record of this number (which is still reported).
inline constexpr int HexMisplacedLimit = 8;
// No offset reaches this: a base of 0xFF and an address field of 0xFFFF, both spoilt to all ones
// by bad digits, give 0xFFFFFF, and a record adds at most 254 to its address.
inline constexpr std::uint32_t HexOffsetLimit = 0x1000000 + 0x100;

HexOutcome ReadHex(HexSource& source, HexSink& sink);
