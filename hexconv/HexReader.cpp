#include "HexReader.h"

namespace {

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

    // Two digits paired the way every byte field is: the first digit's value shifted into the
    // high half (anything above 8 bits falls off), ORed with the second's.
    bool Pair(std::uint8_t& value)
    {
        char hi = 0;
        char lo = 0;
        if (!Get(hi) || !Get(lo))
            return false;
        value = static_cast<std::uint8_t>(((HexDigit(hi) << 4) & 0xFF) | HexDigit(lo));
        return true;
    }

    // Passes over count characters, whatever they are; the end of the input is not an error
    // here: the next record's first character decides that.
    void Skip(int count)
    {
        char ch = 0;
        for (int i = 0; i < count && Get(ch); ++i) {
        }
    }

    // The checksum's two digits stand at fixed positions; the line end that follows may be
    // CR LF, a lone LF, or several of them.
    void SkipChecksumAndLineEnd()
    {
        Skip(2);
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
    Input in(source);
    std::uint8_t base = 0;
    std::uint32_t record = 0;
    int misplaced = 0;
    for (;;) {
        ++record;
        char ch = 0;
        if (!in.Get(ch))
            return HexOutcome::EndedEarly;
        if (ch != ':') {
            sink.Misplaced(record);
            if (++misplaced == HexMisplacedLimit)
                return HexOutcome::NotHex;
        }

        std::uint8_t count = 0;
        if (!in.Pair(count))
            return HexOutcome::EndedEarly;
        // Each address digit is ORed in as a whole byte, so a bad one (255) sets all eight bits
        // from its own position upwards, into the base's bits for the first digit.
        std::uint32_t address = static_cast<std::uint32_t>(base) << 16;
        for (int shift = 12; shift >= 0; shift -= 4) {
            if (!in.Get(ch))
                return HexOutcome::EndedEarly;
            address |= static_cast<std::uint32_t>(HexDigit(ch)) << shift;
        }
        std::uint8_t type = 0;
        if (!in.Pair(type))
            return HexOutcome::EndedEarly;

        if (type == 2) {
            // Only the segment's first digit counts: segments 0000 to F000 give bases 0 to F.
            if (!in.Get(ch))
                return HexOutcome::EndedEarly;
            base = HexDigit(ch);
            in.Skip(3);
        } else {
            std::uint32_t offset = address;
            for (int i = 0; i < count; ++i) {
                std::uint8_t value = 0;
                if (!in.Pair(value))
                    return HexOutcome::EndedEarly;
                sink.Write(offset++, value);
            }
        }
        in.SkipChecksumAndLineEnd();

        if (count == 0)
            return HexOutcome::Complete;
    }
}
