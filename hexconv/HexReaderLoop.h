// The HEX reader's loop over concrete source and sink types, so that a caller who knows them gets
// every character and every record without a call through a table. HexReader.h describes what is
// read; ReadHex there is this loop over the virtual HexSource and HexSink.
//
// A Source has   bool Next(char& ch)   (false at the end of the input),
//                const char* Window(std::size_t n)   (the next n characters when they are all in
//                    memory already, nullptr otherwise) and void Skip(std::size_t n) (past them);
//                BlockSource below is one.
// A Sink has     void Record(std::uint32_t address, const std::uint8_t* data, int count)
//                    (a record's data bytes, for address, address + 1, ...; count may be 0)
//                void Misplaced(std::uint32_t record, std::uint32_t line).
#pragma once

#include "HexReader.h"

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hexread {

// The digit values by character code: a table, because on arbitrary text a chain of range tests
// mispredicts at every other character.
inline constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> table{};
    for (int ch = 0; ch < 256; ++ch) {
        std::uint8_t value = 255;
        if (ch >= '0' && ch <= '9')
            value = static_cast<std::uint8_t>(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            value = static_cast<std::uint8_t>(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'f')
            value = static_cast<std::uint8_t>(ch - 'a' + 10);
        table[static_cast<std::size_t>(ch)] = value;
    }
    return table;
}();

inline std::uint8_t DigitValue(char ch)
{
    return kDigitValues[static_cast<unsigned char>(ch)];
}

// Two digits paired the way every byte field is: the first digit's value shifted into the high
// half (anything above 8 bits falls off), ORed with the second's.
inline std::uint8_t PairOf(char hi, char lo)
{
    return static_cast<std::uint8_t>(((DigitValue(hi) << 4) & 0xFF) | DigitValue(lo));
}

// Sixteen bytes from their 32 digits at once, when every one of them is a hexadecimal digit (the
// bytes are then what PairOf gives); false, with nothing stored, when any is not, and those are
// paired one by one. Records are mostly long runs of good digits, and this is where the time goes.
inline bool PairsOf16(const char* digits, std::uint8_t* bytes, unsigned& sum)
{
#if defined(__SSE2__)
    auto values = [](__m128i ch, __m128i& valid) {
        const __m128i lower = _mm_or_si128(ch, _mm_set1_epi8(0x20));
        // Signed comparisons: characters from 0x80 up are negative and fall outside both ranges.
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi8(ch, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(ch, _mm_set1_epi8('9' + 1)));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
        valid = _mm_or_si128(digit, letter);
        return _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(ch, _mm_set1_epi8('0'))),
                            _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    };
    __m128i validFirst;
    __m128i validSecond;
    const __m128i first = values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits)), validFirst);
    const __m128i second = values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 16)), validSecond);
    if (_mm_movemask_epi8(_mm_and_si128(validFirst, validSecond)) != 0xFFFF)
        return false;
    // Each 16-bit lane holds a pair: the high digit's value in its low byte, the low digit's above.
    auto pairs = [](__m128i v) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(v, 8));
    };
    const __m128i packed = _mm_packus_epi16(pairs(first), pairs(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
    const __m128i sums = _mm_sad_epu8(packed, _mm_setzero_si128());
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    return true;
#else
    (void)digits;
    (void)bytes;
    (void)sum;
    return false;
#endif
}

// The source with one character of look-ahead, which the skipping of line ends needs: the first
// character after them belongs to the next record.
template <class Source>
class Input {
public:
    explicit Input(Source& source) : m_source(source) {}

    bool Get(char& ch)
    {
        if (m_held) [[unlikely]] {
            m_held = false;
            ch = m_heldChar;
            return true;
        }
        return m_source.Next(ch);
    }

    bool Pair(std::uint8_t& value)
    {
        char hi = 0;
        char lo = 0;
        if (!Get(hi) || !Get(lo))
            return false;
        value = PairOf(hi, lo);
        return true;
    }

    // The next n characters straight from the source's memory, when they are there and no
    // character is held back; nullptr sends the caller through Get.
    const char* Window(std::size_t n) const { return m_held ? nullptr : m_source.Window(n); }
    void Skip(std::size_t n) { m_source.Skip(n); }

    // The line end after a checksum may be CR LF, a lone LF, or several of them; each LF is
    // counted in newlines.
    void SkipLineEnd(std::uint32_t& newlines)
    {
        // From memory while the block lasts; the first character after the line end stays
        // where it is, for the next record to read.
        const char* at = m_held ? nullptr : m_source.Window(1);
        for (; at != nullptr; at = m_source.Window(1)) {
            if (*at != '\r' && *at != '\n')
                return;
            newlines += *at == '\n';
            m_source.Skip(1);
        }
        char ch = 0;
        while (Get(ch)) {
            if (ch != '\r' && ch != '\n') {
                m_held = true;
                m_heldChar = ch;
                return;
            }
            newlines += ch == '\n';
        }
    }

private:
    Source& m_source;
    bool m_held = false;
    char m_heldChar = 0;
};

// A source read in blocks of kBlock characters through filler.Fill(char* to, std::size_t most),
// which returns how many it stored, 0 at the end of the input. Where a record lies whole in the
// block, the reader takes its fields straight from memory through Window.
template <class Filler, std::size_t kBlock>
class BlockSource {
public:
    explicit BlockSource(Filler& filler) : m_filler(filler) {}

    bool Next(char& ch)
    {
        if (m_at == m_end) [[unlikely]] {
            if (!Refill())
                return false;
        }
        ch = *m_at++;
        return true;
    }

    const char* Window(std::size_t n) const { return static_cast<std::size_t>(m_end - m_at) >= n ? m_at : nullptr; }
    void Skip(std::size_t n) { m_at += n; }

private:
    bool Refill()
    {
        const std::size_t got = m_filler.Fill(m_block, kBlock);
        m_at = m_block;
        m_end = m_block + got;
        return got != 0;
    }

    Filler& m_filler;
    char m_block[kBlock];
    const char* m_at = m_block;
    const char* m_end = m_block;
};

inline constexpr std::uint8_t kSegmentRecord = 0x02;
inline constexpr std::uint8_t kSegmentStartRecord = 0x03;
inline constexpr std::uint8_t kUpperAddressRecord = 0x04;
inline constexpr std::uint8_t kLinearStartRecord = 0x05;

}  // namespace hexread

// place receives where reading stopped: the record, its line, and the character that spoilt it.
template <class Source, class Sink>
HexOutcome ReadHexRecords(Source& source, Sink& sink, HexPlace& place)
{
    using namespace hexread;
    std::uint32_t& record = place.record;
    std::uint32_t newlines = 0;    // line feeds read so far
    std::uint32_t recordLine = 1;  // the line the record being read begins on
    // The record's first character that is no digit where digits belong, and its line (0: none).
    char badCharacter = 0;
    std::uint32_t badLine = 0;
    // Every character of a record's fields passes here, but for runs that PairsOf16 found all
    // digits: a line feed among them still ends a line.
    auto look = [&](char c) {
        if (DigitValue(c) == 255) [[unlikely]] {
            if (badLine == 0) {
                badCharacter = c;
                badLine = newlines + 1;
            }
            newlines += c == '\n';
        }
    };
    // The place of the record being read, for when reading stops at it.
    auto here = [&] {
        HexPlace at;
        at.record = record;
        at.line = badLine != 0 ? badLine : recordLine;
        at.badCharacter = badLine != 0;
        at.character = badCharacter;
        return at;
    };
    HexPlace spoilt;
    Input<Source> in(source);
    std::uint32_t upper = 0;  // bits 16 and up of every address, from the last type 02 or 04
    // The last type 02 record's segment value x 16, but for its first digit, which is in upper.
    std::uint32_t segmentRest = 0;
    std::uint8_t data[255];
    int misplaced = 0;
    // The first record that had neither its colon nor a right checksum. Such a record is more
    // likely a sign of a file that is not Intel HEX at all, which the misplaced records go on to
    // tell, so reading passes over it; if the file turns out to be HEX after all, it is reported.
    std::uint32_t firstSpoilt = 0;
    auto end = [&](HexOutcome outcome) {
        if (firstSpoilt != 0 && outcome != HexOutcome::NotHex) {
            place = spoilt;
            return HexOutcome::BadChecksum;
        }
        place = here();
        return outcome;
    };
    record = 0;
    for (;;) {
        ++record;
        badLine = 0;
        char ch = 0;
        if (const char* window = in.Window(1)) {
            ch = *window;
            in.Skip(1);
        } else if (!in.Get(ch)) {
            // Nothing of this record: the place is the line of the one before.
            return end(HexOutcome::EndedEarly);
        }
        recordLine = newlines + 1;
        newlines += ch == '\n';
        const bool colon = ch == ':';
        if (!colon) [[unlikely]] {
            sink.Misplaced(record, recordLine);
            if (++misplaced == kHexMisplacedLimit)
                return end(HexOutcome::NotHex);
        }

        // Count, address and type: eight characters, from memory when they are all there.
        char fields[8] = {};
        if (const char* window = in.Window(8)) {
            for (int i = 0; i < 8; ++i)
                fields[i] = window[i];
            in.Skip(8);
        } else {
            for (int i = 0; i < 8; ++i) {
                if (!in.Get(fields[i]))
                    return end(HexOutcome::EndedEarly);
            }
        }
        for (char c : fields)
            look(c);
        const std::uint8_t count = PairOf(fields[0], fields[1]);
        const char* const digits = fields + 2;
        // Each address digit is ORed in as a whole byte, so a bad one (255) sets all eight bits
        // from its own position upwards, into the upper bits for the first digit.
        std::uint32_t address = upper;
        for (int i = 0; i < 4; ++i)
            address |= static_cast<std::uint32_t>(DigitValue(digits[i])) << (12 - 4 * i);
        address += segmentRest;
        const std::uint8_t type = PairOf(fields[6], fields[7]);

        // An address record carries two bytes; one that says otherwise is no address anyone can
        // place data by. Without its colon it may be no record at all, and is left to the
        // checksum and the misplaced-record count. The segment rule needs the first digit as a
        // character, not paired.
        const bool addressRecord = type == kSegmentRecord || type == kUpperAddressRecord;
        if (addressRecord && count != 2 && colon)
            return end(HexOutcome::BadAddressRecord);
        const int length = addressRecord ? 2 : count;
        char segmentDigit = 0;
        unsigned sum = count + PairOf(digits[0], digits[1]) + PairOf(digits[2], digits[3]) + type;
        if (const char* window = in.Window(2 * static_cast<std::size_t>(length))) {
            if (length > 0)
                segmentDigit = window[0];
            int i = 0;
            for (; i + 16 <= length; i += 16) {
                if (!PairsOf16(window + 2 * i, data + i, sum))
                    break;
            }
            for (; i < length; ++i) {
                look(window[2 * i]);
                look(window[2 * i + 1]);
                data[i] = PairOf(window[2 * i], window[2 * i + 1]);
                sum += data[i];
            }
            in.Skip(2 * static_cast<std::size_t>(length));
        } else {
            for (int i = 0; i < length; ++i) {
                char hi = 0;
                char lo = 0;
                if (!in.Get(hi) || !in.Get(lo))
                    return end(HexOutcome::EndedEarly);
                look(hi);
                look(lo);
                if (i == 0)
                    segmentDigit = hi;
                data[i] = PairOf(hi, lo);
                sum += data[i];
            }
        }
        std::uint8_t checksum = 0;
        char checksumDigits[2] = {};
        if (const char* window = in.Window(2)) {
            checksumDigits[0] = window[0];
            checksumDigits[1] = window[1];
            in.Skip(2);
        } else if (!in.Get(checksumDigits[0]) || !in.Get(checksumDigits[1])) {
            // An end record cut off before its checksum carries nothing that could be wrong.
            return end(count == 0 ? HexOutcome::Complete : HexOutcome::EndedEarly);
        }
        look(checksumDigits[0]);
        look(checksumDigits[1]);
        checksum = PairOf(checksumDigits[0], checksumDigits[1]);
        in.SkipLineEnd(newlines);
        if (((sum + checksum) & 0xFF) != 0) [[unlikely]] {
            if (colon)
                return end(HexOutcome::BadChecksum);
            if (firstSpoilt == 0) {
                firstSpoilt = record;
                spoilt = here();
            }
            continue;
        }

        if (type == kSegmentRecord) {
            upper = static_cast<std::uint32_t>(DigitValue(segmentDigit)) << 16;
            segmentRest = ((static_cast<std::uint32_t>(data[0]) << 8 | data[1]) & 0x0FFF) << 4;
        } else if (type == kUpperAddressRecord) {
            upper = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16;
            segmentRest = 0;
        } else if (type != kSegmentStartRecord && type != kLinearStartRecord) {
            if (std::uint64_t{address} + count > kHexOffsetLimit)
                return end(HexOutcome::BeyondTheImage);
            sink.Record(address, data, count);
        }

        if (count == 0)
            return end(HexOutcome::Complete);
    }
}

// record receives the number of the record that reading stopped at (1 for the first).
template <class Source, class Sink>
HexOutcome ReadHexRecords(Source& source, Sink& sink, std::uint32_t& record)
{
    HexPlace place;
    const HexOutcome outcome = ReadHexRecords(source, sink, place);
    record = place.record;
    return outcome;
}
