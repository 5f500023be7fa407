#include "hexconv/HexReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t Fill = 131072;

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
    void Write(std::uint32_t offset, std::uint8_t value) override
    {
        EXPECT_LT(offset, HexOffsetLimit);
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

struct Result {
    HexOutcome outcome;
    ImageSink sink;
};

Result Read(std::string_view text)
{
    TextSource source(text);
    Result result{HexOutcome::Complete, {}};
    result.outcome = ReadHex(source, result.sink);
    return result;
}

using Patch = std::pair<std::uint32_t, std::vector<std::uint8_t>>;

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
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin());
    if (ia == a.end())
        return "none";
    return "offset " + std::to_string(ia - a.begin()) + ": " + std::to_string(*ia) + " vs " +
           std::to_string(*ib);
}

struct ReaderCase {
    const char* name;
    std::string text;
    HexOutcome outcome;
    std::vector<std::uint32_t> misplaced;
    std::vector<Patch> patches;
};

std::string Repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::string End = ":00000001FF\r\n";

std::vector<ReaderCase> ReaderCases()
{
    return {
        {"EndRecordOnly", End, HexOutcome::Complete, {}, {}},
        {"DataAfterSegment1000", ":020000021000EC\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete, {}, {{0x10000, {1, 2, 3, 4}}}},
        {"Segment1800ActsAs1000", ":020000021800E4\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete, {}, {{0x10000, {1, 2, 3, 4}}}},
        {"LaterSegmentReplacesBase", ":020000021000EC\r\n:020000020000FC\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete, {}, {{0, {0xAA}}}},
        {"Type04WrittenAsData", ":0400000011223344F6\r\n:02000004000FEB\r\n" + End,
         HexOutcome::Complete, {}, {{0, {0x00, 0x0F, 0x33, 0x44}}}},
        {"Type04AtBase", ":020000021000EC\r\n:02000004000FEB\r\n" + End, HexOutcome::Complete, {},
         {{0x10000, {0x00, 0x0F}}}},
        {"Types03And05WrittenAsData", ":0400000300001234B3\r\n:04001005CAFEBABE00\r\n" + End,
         HexOutcome::Complete, {}, {{0, {0x00, 0x00, 0x12, 0x34}}, {0x10, {0xCA, 0xFE, 0xBA, 0xBE}}}},
        {"BlankInPlaceOfFirstColon", " 0400000001020304F2\r\n" + End, HexOutcome::Complete, {1},
         {{0, {1, 2, 3, 4}}}},
        {"MisplacedRecordNumbered", ":01000000AA55\r\n:01000100BB43\r\n-01000200CC31\r\n" + End,
         HexOutcome::Complete, {3}, {{0, {0xAA, 0xBB, 0xCC}}}},
        {"LaterRecordWins", ":0400000011223344F6\r\n:020001005566??\r\n" + End,
         HexOutcome::Complete, {}, {{0, {0x11, 0x55, 0x66, 0x44}}}},
        {"RecordsPlacedByTheirOwnAddress", ":02001000AABB??\r\n:020000000102FB\r\n" + End,
         HexOutcome::Complete, {}, {{0, {1, 2}}, {0x10, {0xAA, 0xBB}}}},
        {"RecordBeyond128KiBGrowsTheImage", ":020000022000DC\r\n:02001000AABB??\r\n" + End,
         HexOutcome::Complete, {}, {{0x20010, {0xAA, 0xBB}}}},
        {"WrongChecksumStored", ":0400000001020304FF\r\n" + End, HexOutcome::Complete, {},
         {{0, {1, 2, 3, 4}}}},
        {"AnyCountZeroEnds", ":00000000\r\n:0400000001020304F2\r\n" + End, HexOutcome::Complete, {},
         {}},
        {"EndRecordWithoutLineEnd", ":01000000AA55\r\n:00000001FF", HexOutcome::Complete, {},
         {{0, {0xAA}}}},
        {"EndRecordWithoutChecksum", ":01000000AA55\r\n:00000001", HexOutcome::Complete, {},
         {{0, {0xAA}}}},
        {"LowercaseDigits", ":04abc000ab5aa5ff??\r\n" + End, HexOutcome::Complete, {},
         {{0xABC0, {0xAB, 0x5A, 0xA5, 0xFF}}}},
        {"LowercaseSegment", ":02000002a000??\r\n:01000000AA55\r\n" + End, HexOutcome::Complete, {},
         {{0xA0000, {0xAA}}}},
        // Characters that are not hexadecimal digits count as 255 in their place.
        {"BadFirstDigitOfPair", ":03000000G5Z0@1??\r\n" + End, HexOutcome::Complete, {},
         {{0, {0xF5, 0xF0, 0xF1}}}},
        {"BadSecondDigitOfPair", ":020000005GAZ??\r\n" + End, HexOutcome::Complete, {},
         {{0, {0xFF, 0xFF}}}},
        {"BadThirdAddressDigit", ":0110G000AA??\r\n" + End, HexOutcome::Complete, {},
         {{0x1FF0, {0xAA}}}},
        {"BadFirstAddressDigit", ":01X00000AA??\r\n" + End, HexOutcome::Complete, {},
         {{0xFF000, {0xAA}}}},
        {"BadLastAddressDigit", ":010A0x00AA??\r\n" + End, HexOutcome::Complete, {},
         {{0x00AFF, {0xAA}}}},
        {"BadSegmentDigit", ":02000002Z000??\r\n:01000000AA55\r\n" + End, HexOutcome::Complete, {},
         {{0xFF0000, {0xAA}}}},
        {"BadTypeDigitsAreData", ":01000000AA55\r\n:010001ZZBB??\r\n" + End, HexOutcome::Complete,
         {}, {{0, {0xAA, 0xBB}}}},
        // Mended: the input may end before a record of count 0.
        {"EmptyInput", "", HexOutcome::EndedEarly, {}, {}},
        {"NoEndRecord", ":0400000001020304F2\r\n", HexOutcome::EndedEarly, {}, {{0, {1, 2, 3, 4}}}},
        {"TruncatedInData", ":0400000001020304F2\r\n:04000400AABB", HexOutcome::EndedEarly, {},
         {{0, {1, 2, 3, 4, 0xAA, 0xBB}}}},
        {"TruncatedInAddress", ":0400000001020304F2\r\n:040", HexOutcome::EndedEarly, {},
         {{0, {1, 2, 3, 4}}}},
        {"TruncatedEndRecord", ":000000", HexOutcome::EndedEarly, {}, {}},
        {"TruncatedInSegment", ":02000002", HexOutcome::EndedEarly, {}, {}},
        // Mended: a file that is not Intel HEX stops at its eighth misplaced record.
        {"SevenMisplacedRecordsStillConvert",
         Repeat(" 01000000AA55\r\n", 7) + End, HexOutcome::Complete, {1, 2, 3, 4, 5, 6, 7},
         {{0, {0xAA}}}},
        {"EighthMisplacedRecordStops", Repeat(" 01000000AA55\r\n", 8) + End, HexOutcome::NotHex,
         {1, 2, 3, 4, 5, 6, 7, 8}, {{0, {0xAA}}}},
    };
}

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, Reads)
{
    const ReaderCase& c = GetParam();
    Result r = Read(c.text);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.sink.misplaced, c.misplaced);
    const std::vector<std::uint8_t> expected = Expected(c.patches);
    EXPECT_TRUE(r.sink.image == expected) << "first difference: " << FirstDifference(r.sink.image, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(ReaderCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& p) { return p.param.name; });

TEST(Reader, BinaryGarbageStopsAfterEightRecords)
{
    // Each garbage record reads as count 0xFF at a spoilt address, so it consumes a few hundred
    // characters; far more than eight records' worth follow.
    std::string garbage;
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>((i * 7919) % 251 == ':' ? 0 : (i * 7919) % 251);
    Result r = Read(garbage);
    EXPECT_EQ(r.outcome, HexOutcome::NotHex);
    EXPECT_EQ(r.sink.misplaced, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Reader, LineEndsDoNotMatter)
{
    const std::vector<std::string> lines = {
        ":020000021000EC", ":1000000000112233445566778899AABBCCDDEEFF78", ":02000004000FEB",
        ":020000020000FC", ":04FFF000DEADBEEFC8", ":00000001FF"};
    auto join = [&](std::string_view eol) {
        std::string text;
        for (const std::string& line : lines)
            text += line + std::string(eol);
        return text;
    };
    const Result reference = Read(join("\r\n"));
    ASSERT_EQ(reference.outcome, HexOutcome::Complete);
    ASSERT_TRUE(reference.sink.misplaced.empty());
    ASSERT_EQ(reference.sink.writes, 16u + 2u + 4u);
    for (std::string_view eol : {"\n", "\r", "\r\n\r\n", "\n\n\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        const Result r = Read(join(eol));
        EXPECT_EQ(r.outcome, HexOutcome::Complete);
        EXPECT_TRUE(r.sink.misplaced.empty());
        EXPECT_TRUE(r.sink.image == reference.sink.image)
            << FirstDifference(r.sink.image, reference.sink.image);
    }
}

TEST(Reader, HighestReachableOffsetStaysBelowTheBound)
{
    // Everything spoilt at once: base 0xFF, an address of all ones, 255 data bytes.
    const std::string text = ":02000002Z000??\r\n:FFZZZZ00" + Repeat("12", 255) + "??\r\n" + End;
    Result r = Read(text);
    EXPECT_EQ(r.outcome, HexOutcome::Complete);
    EXPECT_EQ(r.sink.writes, 255u);
    EXPECT_EQ(r.sink.highest, 0xFFFFFFu + 254u);
    EXPECT_LT(r.sink.highest, HexOffsetLimit);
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
    for (int ch = 128; ch < 256; ++ch)
        EXPECT_EQ(HexDigit(static_cast<char>(ch)), 255) << ch;
}

}  // namespace
