#include "ReferenceHexReader.h"

#include "platform/afx/File.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::uint8_t ReferenceHexDigit(char ch);

// Two digits paired the way every byte field is: the first digit's value shifted into the high
// half (anything above 8 bits falls off), ORed with the second's.
std::uint8_t PairOf(char hi, char lo)
{
    return static_cast<std::uint8_t>(((ReferenceHexDigit(hi) << 4) & 0xFF) | ReferenceHexDigit(lo));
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

constexpr UINT ImageSize = 131072;

// The HEX file, one character per read, as the reader asks for them.
class FileSource : public HexSource {
public:
    explicit FileSource(CFile& file) : m_file(file) {}
    bool Next(char& ch) override { return m_file.Read(&ch, 1) == 1; }

private:
    CFile& m_file;
};

// The BIN image, one byte per write at the position the reader names.
class ImageSink : public HexSink {
public:
    ImageSink(CFile& file, std::vector<std::string>& messages) : m_file(file), m_messages(messages) {}

    void Write(std::uint32_t offset, std::uint8_t value) override
    {
        if (offset != m_position)
            m_file.Seek(offset, CFile::begin);
        m_file.Write(&value, 1);
        m_position = offset + 1;
    }

    void Misplaced(std::uint32_t record) override
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", record);
        m_messages.push_back(text);
    }

private:
    CFile& m_file;
    std::vector<std::string>& m_messages;
    std::uint64_t m_position = ImageSize;  // where the fill left it
};

std::uint8_t ReferenceHexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<std::uint8_t>(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return static_cast<std::uint8_t>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return static_cast<std::uint8_t>(ch - 'a' + 10);
    return 255;
}

}  // namespace

HexOutcome ReferenceReadHex(HexSource& source, HexSink& sink, std::uint32_t& record)
{
    Input in(source);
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
            if (++misplaced == kHexMisplacedLimit)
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
            address |= static_cast<std::uint32_t>(ReferenceHexDigit(digits[i])) << (12 - 4 * i);
        }
        address += segmentRest;
        std::uint8_t type = 0;
        if (!in.Pair(type))
            return end(HexOutcome::EndedEarly);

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
            upper = static_cast<std::uint32_t>(ReferenceHexDigit(segmentDigit)) << 16;
            segmentRest = ((static_cast<std::uint32_t>(data[0]) << 8 | data[1]) & 0x0FFF) << 4;
        } else if (type == kUpperAddressRecord) {
            upper = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16;
            segmentRest = 0;
        } else if (type != kSegmentStartRecord && type != kLinearStartRecord) {
            if (std::uint64_t{address} + count > kHexOffsetLimit)
                return end(HexOutcome::BeyondTheImage);
            for (int i = 0; i < count; ++i)
                sink.Write(address + static_cast<std::uint32_t>(i), data[i]);
        }

        if (count == 0)
            return end(HexOutcome::Complete);
    }
}

ConversionResult ReferenceConvert(const std::string& hexPath, const std::string& imagePath)
{
    ConversionResult result;
    CFile hex;
    CFile bin;
    if (!hex.Open(hexPath.c_str(), CFile::modeRead) ||
        !bin.Open(imagePath.c_str(), CFile::modeCreate | CFile::modeWrite)) {
        result.messages.push_back("the reference could not open its files");
        return result;
    }
    static const BYTE fill[2] = {0xFF, 0xFF};
    for (UINT i = 0; i < ImageSize / 2; ++i)
        bin.Write(fill, 2);

    FileSource source(hex);
    ImageSink sink(bin, result.messages);
    std::uint32_t record = 0;
    const HexOutcome outcome = ReferenceReadHex(source, sink, record);
    hex.Close();
    bin.Close();

    char failure[64];
    switch (outcome) {
    case HexOutcome::EndedEarly:
        result.messages.push_back("Unexpected end of file");
        return result;
    case HexOutcome::NotHex:
        result.messages.push_back("This file is not in Intel HEX format");
        return result;
    case HexOutcome::BadChecksum:
        std::snprintf(failure, sizeof failure, "Checksum error in record %X", record);
        result.messages.push_back(failure);
        return result;
    case HexOutcome::BeyondTheImage:
        std::snprintf(failure, sizeof failure, "Address out of range in record %X", record);
        result.messages.push_back(failure);
        return result;
    case HexOutcome::BadAddressRecord:
        std::snprintf(failure, sizeof failure, "Address record of wrong length in record %X", record);
        result.messages.push_back(failure);
        return result;
    case HexOutcome::Complete:
        break;
    }
    std::ifstream in(imagePath, std::ios::binary);
    result.image = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}
