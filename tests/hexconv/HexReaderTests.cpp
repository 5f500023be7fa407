/*
 * Runs the reader over in-memory texts. TextSource hands ReadHex one character at a time.
 * ImageSink records every write into a 128 KiB image filled with 0xFF and keeps the misplaced
 * record numbers. Each ReaderCase is read this way and compared with the image Expected builds
 * from its patches, and FirstDifference names where the two part. Further tests feed binary
 * garbage, vary line ends, reach the highest offset, check single digit values and check the place
 * reported when reading stops.
 */
#include "HexCases.h"

#include "hexconv/HexReader.h"
#include "tests/support/HexText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using hexcases::Patch;
using hexcases::ReaderCase;
using hexcases::ReaderCases;
using hexcases::Repeat;

// 128 KiB. The sink and Expected both start at this size filled with 0xFF, so untouched bytes
// agree and only writes beyond this size grow either image.
constexpr std::size_t Fill = 131072;
const std::string End = ":00000001FF\r\n";

// Holds a view, so the text must outlive the source; Read and the place test keep it alive for the
// whole call. Next returns false once every character has been handed out, which is how the reader
// sees the end of input.
class TextSource : public HexSource {
public:
    explicit TextSource(std::string_view text) : m_text(text) {}
    bool Next(char& ch) override
    {
        if (m_at == m_text.size())
            return false;
        ch = m_text[m_at++];
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// An image in memory, filled as the library fills its file; writes past the end grow it, the
// gap reading as zeros as a file extended by positioning does.
class ImageSink : public HexSink {
public:
    // Every write must fall below kHexOffsetLimit. Bytes between the old end and offset become
    // 0x00 rather than 0xFF, the same rule Expected applies. highest and writes serve the bound
    // and line-end tests.
    void Write(std::uint32_t offset, std::uint8_t value) override
    {
        EXPECT_LT(offset, kHexOffsetLimit);
        if (offset >= image.size())
            image.resize(std::size_t{offset} + 1, 0x00);
        image[offset] = value;
        highest = std::max(highest, offset);
        ++writes;
    }
    void Misplaced(std::uint32_t record) override { misplaced.push_back(record); }

    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(Fill, 0xFF);
    std::vector<std::uint32_t> misplaced;
    std::uint32_t highest = 0;
    std::size_t writes = 0;
};

// Holds the sink by value, so its image and misplaced list outlive the source that Read builds.
struct Result {
    HexOutcome outcome;
    std::uint32_t record;
    ImageSink sink;
};

// Complete and 0 are placeholders, replaced by ReadHex's return value and the record it stopped
// at.
Result Read(std::string_view text)
{
    TextSource source(text);
    Result result{HexOutcome::Complete, 0, {}};
    result.outcome = ReadHex(source, result.sink, result.record);
    return result;
}

// Applies patches in order, so a later patch overwrites an earlier one, and a patch past the end
// grows the image with zeros. For two bytes at 0x20010 the image becomes 0x20012 long, with zeros
// from 0x20000 to 0x2000F.
std::vector<std::uint8_t> Expected(const std::vector<Patch>& patches)
{
    std::vector<std::uint8_t> image(Fill, 0xFF);
    for (const auto& [offset, bytes] : patches) {
        if (offset + bytes.size() > image.size())
            image.resize(offset + bytes.size(), 0x00);
        std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    }
    return image;
}

// The first offset where two images differ, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // Sizes are compared first because std::mismatch with three iterators reads b as far as a is
    // long.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin());
    if (ia == a.end())
        return "none";
    return "offset " + std::to_string(ia - a.begin()) + ": " + std::to_string(*ia) + " vs " + std::to_string(*ib);
}

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, Reads)
{
    const ReaderCase& c = GetParam();
    Result r = Read(c.text);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.record, c.record);
    EXPECT_EQ(r.sink.misplaced, c.misplaced);
    const std::vector<std::uint8_t> expected = Expected(c.patches);
    EXPECT_TRUE(r.sink.image == expected) << "first difference: " << FirstDifference(r.sink.image, expected);
}

// Test names come from the case names, so those must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(ReaderCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& p) { return p.param.name; });

TEST(Reader, BinaryGarbageStopsAfterEightRecords)
{
    // Each garbage record reads as count 0xFF at a spoilt address, so it consumes a few hundred
    // characters; far more than eight records' worth follow.
    std::string garbage;
    // The bytes are i × 7919 mod 251, so 0 to 250. Any byte that would be ':' becomes 0, so no
    // record ever starts properly.
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>((i * 7919) % 251 == ':' ? 0 : (i * 7919) % 251);
    Result r = Read(garbage);
    EXPECT_EQ(r.outcome, HexOutcome::NotHex);
    EXPECT_EQ(r.sink.misplaced, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Reader, LineEndsDoNotMatter)
{
    const std::vector<std::string> lines = {":020000021000EC",     ":1000000000112233445566778899AABBCCDDEEFFF8",
                                            ":02000004000FEB",     ":020000020000FC",
                                            ":04FFF000DEADBEEFD5", ":00000001FF"};
    auto join = [&](std::string_view eol) {
        std::string text;
        for (const std::string& line : lines)
            text += line + std::string(eol);
        return text;
    };
    // CR LF line ends give the reference image: 16 bytes from the second line and 4 from the fifth
    // make 20 writes.
    const Result reference = Read(join("\r\n"));
    ASSERT_EQ(reference.outcome, HexOutcome::Complete);
    ASSERT_TRUE(reference.sink.misplaced.empty());
    ASSERT_EQ(reference.sink.writes, 16u + 4u);
    // A lone CR, repeated ends and LF CR must all leave the same image, with no record reported
    // misplaced.
    for (std::string_view eol : {"\n", "\r", "\r\n\r\n", "\n\n\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        const Result r = Read(join(eol));
        EXPECT_EQ(r.outcome, HexOutcome::Complete);
        EXPECT_TRUE(r.sink.misplaced.empty());
        EXPECT_TRUE(r.sink.image == reference.sink.image) << FirstDifference(r.sink.image, reference.sink.image);
    }
}

TEST(Reader, HighestReachableOffsetStaysBelowTheBound)
{
    // Everything spoilt at once: base 0xFF, an address of all ones, 255 data bytes.
    const std::string text = ":02000002Z0000C\r\n:FFZZZZ00" + Repeat("12", 255) + "15\r\n" + End;
    Result r = Read(text);
    EXPECT_EQ(r.outcome, HexOutcome::Complete);
    EXPECT_EQ(r.sink.writes, 255u);
    // The case expects the first of the 255 bytes at 0xFFFFFF, so the last lands 254 above it,
    // still below the bound.
    EXPECT_EQ(r.sink.highest, 0xFFFFFFu + 254u);
    EXPECT_LT(r.sink.highest, kHexOffsetLimit);
}

TEST(Reader, DigitValues)
{
    const std::string digits = "0123456789ABCDEF";
    const std::string lower = "0123456789abcdef";
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(HexDigit(digits[v]), v) << digits[v];
        EXPECT_EQ(HexDigit(lower[v]), v) << lower[v];
    }
    for (char ch : std::string_view("GgZz:/ @`\r\n\x7F\0", 13))
        EXPECT_EQ(HexDigit(ch), 255) << static_cast<int>(ch);
    // Bytes 128 to 255 pass through char, which may be negative, and must still map to 255.
    for (int ch = 128; ch < 256; ++ch)
        EXPECT_EQ(HexDigit(static_cast<char>(ch)), 255) << ch;
}

}  // namespace

// Where reading stops, as a person finds it in the file: the line, and the character that is no
// digit where one belongs. Records straddle the reader's blocks here too, so both ways it reads
// a record are counted.
TEST(HexReaderPlace, LineAndBadCharacterOfTheRecordThatStopsIt)
{
    const std::string good = ":0400000001020304F2";
    const std::string later(200, '\n');  // moves the faulty record past the first blocks
    const struct {
        const char* name;
        std::string text;
        HexOutcome outcome;
        std::uint32_t record;
        std::uint32_t line;
        bool badCharacter;
        char character;
    } cases[] = {
        {"Complete", good + "\r\n" + End, HexOutcome::Complete, 2, 2, false, 0},
        {"Checksum", good + "\r\n:0400000001020304F0\r\n" + End, HexOutcome::BadChecksum, 2, 2, false, 0},
        {"ChecksumAfterBlankLines", good + "\n\n\r\n\n:0400000001020304F0\r\n" + End, HexOutcome::BadChecksum, 2, 5,
         false, 0},
        {"ChecksumFarDown", good + later + ":0400000001020304F0\r\n" + End, HexOutcome::BadChecksum, 2, 201, false, 0},
        {"BadDigit", good + "\r\n:04000000010Z0304F2\r\n" + End, HexOutcome::BadChecksum, 2, 2, true, 'Z'},
        {"BadDigitInALongRecord", good + later + ":10000000000102030405060708090A0B0C0D0EzF00\r\n" + End,
         HexOutcome::BadChecksum, 2, 201, true, 'z'},
        {"BadChecksumDigit", good + "\r\n:0400000001020304FG\r\n" + End, HexOutcome::BadChecksum, 2, 2, true, 'G'},
        {"LineFeedInARecord", good + "\r\n:0400\n00000102F2\r\n" + End, HexOutcome::BadChecksum, 2, 2, true, '\n'},
        {"EndedAfterTheLastLine", good + "\r\n" + good + "\r\n", HexOutcome::EndedEarly, 3, 2, false, 0},
        {"EndedInARecord", good + "\r\n:0400", HexOutcome::EndedEarly, 2, 2, false, 0},
        {"AddressRecordOfWrongLength", good + "\r\n\r\n:0400000200000000FA\r\n", HexOutcome::BadAddressRecord, 2, 3,
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextSource source(c.text);
        ImageSink sink;
        // This overload of ReadHex fills a HexPlace with the record, line and bad character
        // instead of a bare record number.
        HexPlace place;
        EXPECT_EQ(ReadHex(source, sink, place), c.outcome);
        EXPECT_EQ(place.record, c.record);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.badCharacter, c.badCharacter);
        if (c.badCharacter) {
            EXPECT_EQ(place.character, c.character);
        }
    }
}
