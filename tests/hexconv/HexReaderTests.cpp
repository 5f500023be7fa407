#include "hexconv/HexReader.h"
#include "tests/support/HexText.h"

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
    std::uint32_t record;
    ImageSink sink;
};

Result Read(std::string_view text)
{
    TextSource source(text);
    Result result{HexOutcome::Complete, 0, {}};
    result.outcome = ReadHex(source, result.sink, result.record);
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
    std::uint32_t record;  // where reading stopped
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
    const std::string data0 = HexRecord(0, 0, {1, 2, 3, 4});
    return {
        {"EndRecordOnly", End, HexOutcome::Complete, 1, {}, {}},
        {"DataAfterSegment1000", ":020000021000EC\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete, 3, {}, {{0x10000, {1, 2, 3, 4}}}},
        {"Segment1800ActsAs1000", ":020000021800E4\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete, 3, {}, {{0x10000, {1, 2, 3, 4}}}},
        {"LaterSegmentReplacesBase", ":020000021000EC\r\n:020000020000FC\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete, 4, {}, {{0, {0xAA}}}},
        // Mended: type 04 gives the upper 16 bits of the addresses after it and writes nothing.
        {"Type04SetsTheUpperBits", ":040000001122334452\r\n:02000004000FEB\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete, 4, {}, {{0, {0x11, 0x22, 0x33, 0x44}}, {0xF0000, {0xAA}}}},
        {"Type04AfterSegmentDecides", HexSegment(0x1000) + HexUpper(0x0002) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete, 4, {}, {{0x20010, {0xAA}}}},
        {"SegmentAfterType04Decides", HexUpper(0x0002) + HexSegment(0x1000) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete, 4, {}, {{0x10010, {0xAA}}}},
        {"Type04ZeroGoesBackToTheBottom", HexUpper(0x0001) + HexUpper(0) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete, 4, {}, {{0x10, {0xAA}}}},
        {"Type04HighestStillInside", HexUpper(0x0100) + HexRecord(0, 0, {0xAA, 0xBB}) + End,
         HexOutcome::Complete, 3, {}, {{0x1000000, {0xAA, 0xBB}}}},
        // Mended: an address beyond the bound stops the reading, and nothing of the record is written.
        {"Type04BeyondTheImageStops", data0 + HexUpper(0x0800) + HexRecord(0, 0, {0xAA}) + End,
         HexOutcome::BeyondTheImage, 3, {}, {{0, {1, 2, 3, 4}}}},
        {"RecordCrossingTheBoundStops", HexUpper(0x0100) + HexRecord(0, 0x00FF, {0xAA, 0xBB}) + End,
         HexOutcome::BeyondTheImage, 2, {}, {}},
        {"TopOfFourGigabytesDoesNotWrapAround",
         HexUpper(0xFFFF) + HexRecord(0, 0xFFFF, {0xAA, 0xBB}) + End, HexOutcome::BeyondTheImage, 2, {}, {}},
        // Mended: start addresses are not memory contents (avr-gcc ends with a type 03 record,
        // objcopy --set-start writes a type 05).
        {"StartAddressesWriteNothing", data0 + ":0400000300001234B3\r\n" + HexStart(5, 0xCAFEBABE) + End,
         HexOutcome::Complete, 4, {}, {{0, {1, 2, 3, 4}}}},
        {"BlankInPlaceOfFirstColon", " 0400000001020304F2\r\n" + End, HexOutcome::Complete, 2, {1},
         {{0, {1, 2, 3, 4}}}},
        {"MisplacedRecordNumbered", ":01000000AA55\r\n:01000100BB43\r\n-01000200CC31\r\n" + End,
         HexOutcome::Complete, 4, {3}, {{0, {0xAA, 0xBB, 0xCC}}}},
        {"LaterRecordWins", ":040000001122334452\r\n" + Checksummed(":020001005566") + End,
         HexOutcome::Complete, 3, {}, {{0, {0x11, 0x55, 0x66, 0x44}}}},
        {"RecordsPlacedByTheirOwnAddress", Checksummed(":02001000AABB") + ":020000000102FB\r\n" + End,
         HexOutcome::Complete, 3, {}, {{0, {1, 2}}, {0x10, {0xAA, 0xBB}}}},
        {"RecordBeyond128KiBGrowsTheImage", ":020000022000DC\r\n" + Checksummed(":02001000AABB") + End,
         HexOutcome::Complete, 3, {}, {{0x20010, {0xAA, 0xBB}}}},
        // Mended: a wrong checksum stops the reading at its record, and that record is not written.
        {"WrongChecksumStops", ":0400000001020304FF\r\n" + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongChecksumStopsAtItsRecord", data0 + ":01000400AA00\r\n" + HexRecord(0, 8, {5}) + End,
         HexOutcome::BadChecksum, 2, {}, {{0, {1, 2, 3, 4}}}},
        {"FlippedDataDigitCaught", data0 + ":0400040001020314EE\r\n" + End, HexOutcome::BadChecksum, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"FlippedAddressDigitCaught", ":0400100001020304F2\r\n" + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongSegmentChecksumCaught", ":020000021000ED\r\n" + data0 + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongStartChecksumCaught", data0 + ":0400000300001234B4\r\n" + End, HexOutcome::BadChecksum, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"WrongEndRecordChecksumCaught", data0 + ":00000001FE\r\n", HexOutcome::BadChecksum, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"BadDigitWithTheRecordsTrueChecksumCaught", ":0400000001020Z04F2\r\n" + End,
         HexOutcome::BadChecksum, 1, {}, {}},
        {"MisplacedColonThenWrongChecksum", " 0400000001020304F3\r\n" + HexRecord(0, 8, {5}) + End,
         HexOutcome::BadChecksum, 1, {1}, {{8, {5}}}},
        {"FirstOfSeveralSpoiltRecordsNamed",
         data0 + " 01000400AA00\r\n" + " 01000500BB00\r\n" + ":01000600CC00\r\n" + End,
         HexOutcome::BadChecksum, 2, {2, 3}, {{0, {1, 2, 3, 4}}}},
        {"SpoiltRecordsThenTheEndOfTheInput", Repeat(" 01000000AA00\r\n", 3), HexOutcome::BadChecksum, 1,
         {1, 2, 3}, {}},
        {"EightSpoiltRecordsAreNotHex", Repeat(" 01000000AA00\r\n", 8) + End, HexOutcome::NotHex, 8,
         {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"AnyCountZeroEnds", ":0000000000\r\n:0400000001020304F2\r\n" + End, HexOutcome::Complete, 1, {},
         {}},
        {"EndRecordWithoutLineEnd", ":01000000AA55\r\n:00000001FF", HexOutcome::Complete, 2, {},
         {{0, {0xAA}}}},
        {"EndRecordWithoutChecksum", ":01000000AA55\r\n:00000001", HexOutcome::Complete, 2, {},
         {{0, {0xAA}}}},
        {"LowercaseDigits", Checksummed(":04abc000ab5aa5ff") + End, HexOutcome::Complete, 2, {},
         {{0xABC0, {0xAB, 0x5A, 0xA5, 0xFF}}}},
        {"LowercaseChecksum", ":04000000ab5aa5ff53\r\n" + End, HexOutcome::Complete, 2, {},
         {{0, {0xAB, 0x5A, 0xA5, 0xFF}}}},
        {"LowercaseSegment", Checksummed(":02000002a000") + ":01000000AA55\r\n" + End, HexOutcome::Complete,
         3, {}, {{0xA0000, {0xAA}}}},
        // Characters that are not hexadecimal digits count as 255 in their place; the checksums
        // below are those of the spoilt values, so these records pass and show where bytes land.
        {"BadFirstDigitOfPair", ":03000000G5Z0@127\r\n" + End, HexOutcome::Complete, 2, {},
         {{0, {0xF5, 0xF0, 0xF1}}}},
        {"BadSecondDigitOfPair", ":020000005GAZ00\r\n" + End, HexOutcome::Complete, 2, {},
         {{0, {0xFF, 0xFF}}}},
        {"BadThirdAddressDigit", ":0110G000AA55\r\n" + End, HexOutcome::Complete, 2, {},
         {{0x1FF0, {0xAA}}}},
        {"BadFirstAddressDigit", ":01X00000AA65\r\n" + End, HexOutcome::Complete, 2, {},
         {{0xFF000, {0xAA}}}},
        {"BadLastAddressDigit", ":010A0x00AA4C\r\n" + End, HexOutcome::Complete, 2, {},
         {{0x00AFF, {0xAA}}}},
        {"BadSegmentDigit", ":02000002Z0000C\r\n:01000000AA55\r\n" + End, HexOutcome::Complete, 3, {},
         {{0xFF0000, {0xAA}}}},
        {"BadTypeDigitsAreData", ":01000000AA55\r\n:010001ZZBB44\r\n" + End, HexOutcome::Complete,
         3, {}, {{0, {0xAA, 0xBB}}}},
        // Mended: the input may end before a record of count 0.
        {"EmptyInput", "", HexOutcome::EndedEarly, 1, {}, {}},
        {"NoEndRecord", ":0400000001020304F2\r\n", HexOutcome::EndedEarly, 2, {}, {{0, {1, 2, 3, 4}}}},
        // A record cut off is not written: its checksum was never seen.
        {"TruncatedInData", ":0400000001020304F2\r\n:04000400AABB", HexOutcome::EndedEarly, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"TruncatedBeforeTheChecksum", ":0400000001020304F2\r\n:01000400AA", HexOutcome::EndedEarly, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"TruncatedInAddress", ":0400000001020304F2\r\n:040", HexOutcome::EndedEarly, 2, {},
         {{0, {1, 2, 3, 4}}}},
        {"TruncatedEndRecord", ":000000", HexOutcome::EndedEarly, 1, {}, {}},
        {"TruncatedInSegment", ":02000002", HexOutcome::EndedEarly, 1, {}, {}},
        // Mended: a file that is not Intel HEX stops at its eighth misplaced record.
        {"SevenMisplacedRecordsStillConvert",
         Repeat(" 01000000AA55\r\n", 7) + End, HexOutcome::Complete, 8, {1, 2, 3, 4, 5, 6, 7},
         {{0, {0xAA}}}},
        {"EighthMisplacedRecordStops", Repeat(" 01000000AA55\r\n", 8) + End, HexOutcome::NotHex, 8,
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
    EXPECT_EQ(r.record, c.record);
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
        ":020000021000EC", ":1000000000112233445566778899AABBCCDDEEFFF8", ":02000004000FEB",
        ":020000020000FC", ":04FFF000DEADBEEFD5", ":00000001FF"};
    auto join = [&](std::string_view eol) {
        std::string text;
        for (const std::string& line : lines)
            text += line + std::string(eol);
        return text;
    };
    const Result reference = Read(join("\r\n"));
    ASSERT_EQ(reference.outcome, HexOutcome::Complete);
    ASSERT_TRUE(reference.sink.misplaced.empty());
    ASSERT_EQ(reference.sink.writes, 16u + 4u);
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
    const std::string text = ":02000002Z0000C\r\n:FFZZZZ00" + Repeat("12", 255) + "15\r\n" + End;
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
