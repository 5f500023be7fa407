#include "HexReader.h"

namespace {

// Two digits paired the way every byte field is: the first digit's value shifted into the high
// half (anything above 8 bits falls off), ORed with the second's.
std::uint8_t PairOf(char hi, char lo)
{
    return static_cast<std::uint8_t>(((HexDigit(hi) << 4) & 0xFF) | HexDigit(lo));
}

// The source with one character of look-ahead, which the skipping of line ends needs: the first
// character after them belongs to the next record.
class Input {
public:
    explicit Input(HexSource& source) : m_source(source) {}

    bool Get(char& ch)
    {
        if (m_held) {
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

    // The line end after a checksum may be CR LF, a lone LF, or several of them.
    void SkipLineEnd()
    {
        char ch = 0;
        while (Get(ch)) {
            if (ch != '\r' && ch != '\n') {
                m_held = true;
                m_heldChar = ch;
                return;
            }
        }
    }

private:
    HexSource& m_source;
    bool m_held = false;
    char m_heldChar = 0;
};

constexpr std::uint8_t kSegmentRecord = 0x02;
constexpr std::uint8_t kSegmentStartRecord = 0x03;
constexpr std::uint8_t kUpperAddressRecord = 0x04;
constexpr std::uint8_t kLinearStartRecord = 0x05;

}  // namespace

std::uint8_t HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<std::uint8_t>(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return static_cast<std::uint8_t>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return static_cast<std::uint8_t>(ch - 'a' + 10);
    return 255;
}

HexOutcome ReadHex(HexSource& source, HexSink& sink)
{
    std::uint32_t record = 0;
    return ReadHex(source, sink, record);
}

HexOutcome ReadHex(HexSource& source, HexSink& sink, std::uint32_t& record)
{
    Input in(source);
    std::uint32_t upper = 0;  // bits 16 and up of every address, from the last type 02 or 04
    std::uint8_t data[255];
    int misplaced = 0;
    // The first record that had neither its colon nor a right checksum. Such a record is more
    // likely a sign of a file that is not Intel HEX at all, which the misplaced records go on to
    // tell, so reading passes over it; if the file turns out to be HEX after all, it is reported.
    std::uint32_t firstSpoilt = 0;
    auto end = [&](HexOutcome outcome) {
        if (firstSpoilt != 0 && outcome != HexOutcome::NotHex) {
            record = firstSpoilt;
            return HexOutcome::BadChecksum;
        }
        return outcome;
    };
    record = 0;
    for (;;) {
        ++record;
        char ch = 0;
        if (!in.Get(ch))
            return end(HexOutcome::EndedEarly);
        const bool colon = ch == ':';
        if (!colon) {
            sink.Misplaced(record);
            if (++misplaced == HexMisplacedLimit)
                return HexOutcome::NotHex;
        }

        std::uint8_t count = 0;
        if (!in.Pair(count))
            return end(HexOutcome::EndedEarly);
        // Each address digit is ORed in as a whole byte, so a bad one (255) sets all eight bits
        // from its own position upwards, into the upper bits for the first digit.
        char digits[4] = {};
        std::uint32_t address = upper;
        for (int i = 0; i < 4; ++i) {
            if (!in.Get(digits[i]))
                return end(HexOutcome::EndedEarly);
            address |= static_cast<std::uint32_t>(HexDigit(digits[i])) << (12 - 4 * i);
        }
        std::uint8_t type = 0;
        if (!in.Pair(type))
            return end(HexOutcome::EndedEarly);

        // An address record always has its four digits, whatever its count says; the segment
        // rule needs the first of them as a character, not paired.
        const bool addressRecord = type == kSegmentRecord || type == kUpperAddressRecord;
        const int length = addressRecord ? 2 : count;
        char segmentDigit = 0;
        unsigned sum = count + PairOf(digits[0], digits[1]) + PairOf(digits[2], digits[3]) + type;
        for (int i = 0; i < length; ++i) {
            char hi = 0;
            char lo = 0;
            if (!in.Get(hi) || !in.Get(lo))
                return end(HexOutcome::EndedEarly);
            if (i == 0)
                segmentDigit = hi;
            data[i] = PairOf(hi, lo);
            sum += data[i];
        }
        std::uint8_t checksum = 0;
        if (!in.Pair(checksum)) {
            // An end record cut off before its checksum carries nothing that could be wrong.
            return end(count == 0 ? HexOutcome::Complete : HexOutcome::EndedEarly);
        }
        in.SkipLineEnd();
        if (((sum + checksum) & 0xFF) != 0) {
            if (colon)
                return end(HexOutcome::BadChecksum);
            if (firstSpoilt == 0)
                firstSpoilt = record;
            continue;
        }

        if (type == kSegmentRecord) {
            upper = static_cast<std::uint32_t>(HexDigit(segmentDigit)) << 16;
        } else if (type == kUpperAddressRecord) {
            upper = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16;
        } else if (type != kSegmentStartRecord && type != kLinearStartRecord) {
            if (std::uint64_t{address} + count > HexOffsetLimit)
                return end(HexOutcome::BeyondTheImage);
            for (int i = 0; i < count; ++i)
                sink.Write(address + static_cast<std::uint32_t>(i), data[i]);
        }

        if (count == 0)
            return end(HexOutcome::Complete);
    }
}
