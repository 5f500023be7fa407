/*
 * Builds the tables of cases that the parameterized tests run. FileCases pairs a HEX text with the
 * message boxes its conversion is expected to show and the image it leaves behind. ReaderCases
 * pairs a text with the reader's outcome, the record where it stopped, the misplaced records it
 * reported and the bytes it wrote. The texts are spliced from literal records, the shared
 * record-building helpers and the local Records and Repeat for runs of identical records. The
 * PrintTo overloads let the test framework name a failing case by its name instead of by its
 * bytes.
 */
#include "HexCases.h"

#include "tests/support/HexText.h"

namespace hexcases {

namespace {

// The end-of-file record that every complete file case closes with. It is built once during static
// initialisation and appended by value to each text.
const std::string End = HexEnd();

// Builds count copies of a one-byte record that puts 0xAA at address 0 with type 00. Its checksum
// 55 is 0x100 minus (0x01 + 0xAA = 0xAB). With colon false each copy starts with a blank, so each
// is a misplaced record. Since every copy hits the same address, any count leaves a single byte
// 0xAA at offset 0.
std::string Records(int count, bool colon)
{
    std::string text;
    // A count of zero or less gives an empty string.
    for (int i = 0; i < count; ++i)
        text += colon ? ":01000000AA55\r\n" : " 01000000AA55\r\n";
    return text;
}

}  // namespace

// The test framework finds this through argument-dependent lookup, so a failed comparison of boxes
// prints the text in quotes and the button type as a number.
void PrintTo(const Box& box, std::ostream* os)
{
    *os << '"' << box.text << "\" type " << box.type;
}

// Prints only the case name, which keeps a failure message short however long the case's text is.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case lists the boxes in the order they are shown and the bytes written as (offset, bytes)
// patches. imageLeft false always comes with no patches: a checksum error, a too-high address, an
// early end or a non-HEX input leave no image at all. Misplaced records only add one box each and
// still convert.
std::vector<FileCase> FileCases()
{
    // The text of the last box for the non-HEX input, shown after the boxes numbered 1 to 8 for
    // its misplaced records.
    const std::string eighth = "This file is not in Intel HEX format";
    // A valid first record, bytes 1 to 4 at address 0, for the cases whose fault must sit in
    // record 2 or later.
    const std::string data0 = HexRecord(0, 0, {1, 2, 3, 4});
    // Record numbers in boxes are hexadecimal: 25 good records plus one with a blank lead make
    // record 26, shown as 1A. A segment record's value is multiplied by 16, so 1000 places data at
    // 0x10000 and 1800 at 0x18000. A non-hex digit spoils only its own field: address 00G0 lands
    // at 0xFF0, and the bytes G5 and 5G become 0xF5 and 0xFF. NotIntelHex is a short binary header
    // followed by 20000 'q' characters.
    return {
        {"DataAfterSegment1000",
         ":020000021000EC\r\n:0400000001020304F2\r\n" + End,
         {},
         {{0x10000, "\x01\x02\x03\x04"}},
         true},
        // Mended: the whole segment value x 16, not its first digit alone.
        {"Segment1800IsAt18000",
         ":020000021800E4\r\n:0400000001020304F2\r\n" + End,
         {},
         {{0x18000, "\x01\x02\x03\x04"}},
         true},
        // Mended: type 04 moves the records after it and is not written itself.
        {"Type04SetsTheUpperBits",
         ":020000021000EC\r\n:040000001122334452\r\n:02000004000FEB\r\n:01000000AA55\r\n" + End,
         {},
         {{0x10000, "\x11\x22\x33\x44"}, {0xF0000, "\xAA"}},
         true},
        // Mended: start addresses (avr-gcc's type 03, objcopy --set-start's type 05) leave the
        // reset vector alone.
        {"StartAddressesWriteNothing",
         data0 + HexStart(3, 0x7000) + HexStart(5, 0x01000000) + End,
         {},
         {{0, "\x01\x02\x03\x04"}},
         true},
        {"BlankInPlaceOfFirstColon", " 0400000001020304F2\r\n" + End, {{"1", MB_OK}}, {{0, "\x01\x02\x03\x04"}}, true},
        {"TwentySixthRecordShowsAs1A",
         Records(25, true) + " 01000100BB43\r\n" + End,
         {{"1A", MB_OK}},
         {{0, "\xAA\xBB"}},
         true},
        {"LaterRecordWins",
         ":040000001122334452\r\n" + Checksummed(":020001005566") + End,
         {},
         {{0, "\x11\x55\x66\x44"}},
         true},
        {"RecordBeyond128KiBEndsTheImageAtItsLastByte",
         ":020000022000DC\r\n" + Checksummed(":02001000AABB") + End,
         {},
         {{0x20000, std::string(16, '\0') + "\xAA\xBB"}},
         true},
        // An end record carries no bytes, whatever address it names: the image still ends at the
        // last byte written.
        {"EndRecordAtAHighAddressAddsNothing",
         ":020000022000DC\r\n" + Checksummed(":02001000AABB") + ":00030001FC\r\n",
         {},
         {{0x20000, std::string(16, '\0') + "\xAA\xBB"}},
         true},
        {"LowercaseDigits", ":04000000ab5aa5ff53\n" + End, {}, {{0, "\xAB\x5A\xA5\xFF"}}, true},
        {"LfOnlyLineEnds",
         ":0400000001020304F2\n:04000400AABBCCDDEA\n:00000001FF\n",
         {},
         {{0, "\x01\x02\x03\x04\xAA\xBB\xCC\xDD"}},
         true},
        {"BadDigitsSpoilTheirField", ":0200G000G55G1A\r\n" + End, {}, {{0xFF0, "\xF5\xFF"}}, true},
        {"TruncatedFile", ":0400000001020304F2\r\n:0400", {{"Unexpected end of file", MB_OK}}, {}, false},
        {"NoEndRecord", ":0400000001020304F2\r\n", {{"Unexpected end of file", MB_OK}}, {}, false},
        {"EmptyFile", "", {{"Unexpected end of file", MB_OK}}, {}, false},
        {"SevenMisplacedRecords",
         Records(7, false) + End,
         {{"1", MB_OK}, {"2", MB_OK}, {"3", MB_OK}, {"4", MB_OK}, {"5", MB_OK}, {"6", MB_OK}, {"7", MB_OK}},
         {{0, "\xAA"}},
         true},
        {"NotIntelHex",
         std::string("\x7F"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(20000, 'q'),
         {{"1", MB_OK},
          {"2", MB_OK},
          {"3", MB_OK},
          {"4", MB_OK},
          {"5", MB_OK},
          {"6", MB_OK},
          {"7", MB_OK},
          {"8", MB_OK},
          {eighth, MB_OK}},
         {},
         false},
        // Mended: a corrupted record stops the conversion; nothing of the file reaches an image.
        {"WrongChecksum", data0 + ":0400040001020304FF\r\n" + End, {{"Checksum error in record 2", MB_OK}}, {}, false},
        {"WrongChecksumInRecord1A",
         Records(25, true) + ":01000100BB00\r\n" + End,
         {{"Checksum error in record 1A", MB_OK}},
         {},
         false},
        {"WrongEndRecordChecksum", data0 + ":00000001FE\r\n", {{"Checksum error in record 2", MB_OK}}, {}, false},
        {"MisplacedColonAndWrongChecksum",
         " 0400000001020304F3\r\n" + End,
         {{"1", MB_OK}, {"Checksum error in record 1", MB_OK}},
         {},
         false},
        // Mended: a type-04 address past what an image may hold stops instead of writing gigabytes.
        {"AddressOutOfRange",
         data0 + HexUpper(0x0800) + HexRecord(0, 0, {0xAA}) + End,
         {{"Address out of range in record 3", MB_OK}},
         {},
         false},
    };
}

// Concatenates times copies of piece; a count of zero or less gives an empty string. It is used
// for runs of identical records, such as eight misplaced ones.
std::string Repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Each case gives the outcome ReadHex returns and the 1-based record number it stopped at. That
// count includes segment, type 04, start and end records. It also gives the misplaced record
// numbers in the order the sink heard them, and patches over the 0xFF-filled image. On Complete
// the number is that of the count-0 record that ended reading. On a fault it is the faulty record,
// for example 3 for the out-of-range address after data0 and a type 04 record. On EndedEarly it is
// the record that was cut off or was due next.
std::vector<ReaderCase> ReaderCases()
{
    // The same first record as in FileCases. A fault placed after it lands in record 2, and bytes
    // 1 to 4 at offset 0 show that records before a fault are still written.
    const std::string data0 = HexRecord(0, 0, {1, 2, 3, 4});
    // A segment value times 16 is added to the 16-bit address without wrapping: 0x0801 × 16 =
    // 0x8010, plus 0xFFF8 gives 0x18008. A type 04 value gives the upper 16 bits, and whichever of
    // segment and type 04 came last sets the base. A record must fit whole below the bound: two
    // bytes from 0x10000FF cross it and neither is written. Misplaced records with wrong checksums
    // are skipped, and the outcome names the first one. A count-0 record of any type ends reading.
    return {
        {"EndRecordOnly", End, HexOutcome::Complete, 1, {}, {}},
        {"DataAfterSegment1000",
         ":020000021000EC\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0x10000, {1, 2, 3, 4}}}},
        // Mended: the whole segment value x 16, as every other tool places it; segments 0000,
        // 1000, ..., F000 give what their first digit alone gave.
        {"Segment1800IsAt18000",
         ":020000021800E4\r\n:0400000001020304F2\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0x18000, {1, 2, 3, 4}}}},
        {"Segment0800IsAt8000", HexSegment(0x0800) + HexRecord(0, 0x10, {0xAA}) + End, HexOutcome::Complete, 3, {},
         {{0x8010, {0xAA}}}},
        {"SegmentOffsetCarriesPastSixteenBits", HexSegment(0x0801) + HexRecord(0, 0xFFF8, {0xAA, 0xBB}) + End,
         HexOutcome::Complete, 3, {}, {{0x18008, {0xAA, 0xBB}}}},
        {"Type04ClearsTheSegment", HexSegment(0x0800) + HexUpper(0x0001) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete, 4, {}, {{0x10010, {0xAA}}}},
        {"LaterSegmentReplacesBase",
         ":020000021000EC\r\n:020000020000FC\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete,
         4,
         {},
         {{0, {0xAA}}}},
        // Mended: type 04 gives the upper 16 bits of the addresses after it and writes nothing.
        {"Type04SetsTheUpperBits",
         ":040000001122334452\r\n:02000004000FEB\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete,
         4,
         {},
         {{0, {0x11, 0x22, 0x33, 0x44}}, {0xF0000, {0xAA}}}},
        {"Type04AfterSegmentDecides",
         HexSegment(0x1000) + HexUpper(0x0002) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete,
         4,
         {},
         {{0x20010, {0xAA}}}},
        {"SegmentAfterType04Decides",
         HexUpper(0x0002) + HexSegment(0x1000) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete,
         4,
         {},
         {{0x10010, {0xAA}}}},
        {"Type04ZeroGoesBackToTheBottom",
         HexUpper(0x0001) + HexUpper(0) + HexRecord(0, 0x10, {0xAA}) + End,
         HexOutcome::Complete,
         4,
         {},
         {{0x10, {0xAA}}}},
        {"Type04HighestStillInside",
         HexUpper(0x0100) + HexRecord(0, 0, {0xAA, 0xBB}) + End,
         HexOutcome::Complete,
         3,
         {},
         {{0x1000000, {0xAA, 0xBB}}}},
        // Mended: an address beyond the bound stops the reading, and nothing of the record is written.
        {"Type04BeyondTheImageStops",
         data0 + HexUpper(0x0800) + HexRecord(0, 0, {0xAA}) + End,
         HexOutcome::BeyondTheImage,
         3,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"RecordCrossingTheBoundStops",
         HexUpper(0x0100) + HexRecord(0, 0x00FF, {0xAA, 0xBB}) + End,
         HexOutcome::BeyondTheImage,
         2,
         {},
         {}},
        {"TopOfFourGigabytesDoesNotWrapAround",
         HexUpper(0xFFFF) + HexRecord(0, 0xFFFF, {0xAA, 0xBB}) + End,
         HexOutcome::BeyondTheImage,
         2,
         {},
         {}},
        // Mended: start addresses are not memory contents (avr-gcc ends with a type 03 record,
        // objcopy --set-start writes a type 05).
        {"StartAddressesWriteNothing",
         data0 + ":0400000300001234B3\r\n" + HexStart(5, 0xCAFEBABE) + End,
         HexOutcome::Complete,
         4,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"BlankInPlaceOfFirstColon",
         " 0400000001020304F2\r\n" + End,
         HexOutcome::Complete,
         2,
         {1},
         {{0, {1, 2, 3, 4}}}},
        {"MisplacedRecordNumbered",
         ":01000000AA55\r\n:01000100BB43\r\n-01000200CC31\r\n" + End,
         HexOutcome::Complete,
         4,
         {3},
         {{0, {0xAA, 0xBB, 0xCC}}}},
        {"LaterRecordWins",
         ":040000001122334452\r\n" + Checksummed(":020001005566") + End,
         HexOutcome::Complete,
         3,
         {},
         {{0, {0x11, 0x55, 0x66, 0x44}}}},
        {"RecordsPlacedByTheirOwnAddress",
         Checksummed(":02001000AABB") + ":020000000102FB\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0, {1, 2}}, {0x10, {0xAA, 0xBB}}}},
        {"RecordBeyond128KiBGrowsTheImage",
         ":020000022000DC\r\n" + Checksummed(":02001000AABB") + End,
         HexOutcome::Complete,
         3,
         {},
         {{0x20010, {0xAA, 0xBB}}}},
        // Mended: a wrong checksum stops the reading at its record, and that record is not written.
        {"WrongChecksumStops", ":0400000001020304FF\r\n" + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongChecksumStopsAtItsRecord",
         data0 + ":01000400AA00\r\n" + HexRecord(0, 8, {5}) + End,
         HexOutcome::BadChecksum,
         2,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"FlippedDataDigitCaught",
         data0 + ":0400040001020314EE\r\n" + End,
         HexOutcome::BadChecksum,
         2,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"FlippedAddressDigitCaught", ":0400100001020304F2\r\n" + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongSegmentChecksumCaught", ":020000021000ED\r\n" + data0 + End, HexOutcome::BadChecksum, 1, {}, {}},
        {"WrongStartChecksumCaught",
         data0 + ":0400000300001234B4\r\n" + End,
         HexOutcome::BadChecksum,
         2,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"WrongEndRecordChecksumCaught",
         data0 + ":00000001FE\r\n",
         HexOutcome::BadChecksum,
         2,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"BadDigitWithTheRecordsTrueChecksumCaught",
         ":0400000001020Z04F2\r\n" + End,
         HexOutcome::BadChecksum,
         1,
         {},
         {}},
        {"MisplacedColonThenWrongChecksum",
         " 0400000001020304F3\r\n" + HexRecord(0, 8, {5}) + End,
         HexOutcome::BadChecksum,
         1,
         {1},
         {{8, {5}}}},
        {"FirstOfSeveralSpoiltRecordsNamed",
         data0 + " 01000400AA00\r\n" + " 01000500BB00\r\n" + ":01000600CC00\r\n" + End,
         HexOutcome::BadChecksum,
         2,
         {2, 3},
         {{0, {1, 2, 3, 4}}}},
        {"SpoiltRecordsThenTheEndOfTheInput",
         Repeat(" 01000000AA00\r\n", 3),
         HexOutcome::BadChecksum,
         1,
         {1, 2, 3},
         {}},
        {"EightSpoiltRecordsAreNotHex",
         Repeat(" 01000000AA00\r\n", 8) + End,
         HexOutcome::NotHex,
         8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {}},
        {"AnyCountZeroEnds", ":0000000000\r\n:0400000001020304F2\r\n" + End, HexOutcome::Complete, 1, {}, {}},
        {"EndRecordWithoutLineEnd", ":01000000AA55\r\n:00000001FF", HexOutcome::Complete, 2, {}, {{0, {0xAA}}}},
        {"EndRecordWithoutChecksum", ":01000000AA55\r\n:00000001", HexOutcome::Complete, 2, {}, {{0, {0xAA}}}},
        {"LowercaseDigits",
         Checksummed(":04abc000ab5aa5ff") + End,
         HexOutcome::Complete,
         2,
         {},
         {{0xABC0, {0xAB, 0x5A, 0xA5, 0xFF}}}},
        {"LowercaseChecksum",
         ":04000000ab5aa5ff53\r\n" + End,
         HexOutcome::Complete,
         2,
         {},
         {{0, {0xAB, 0x5A, 0xA5, 0xFF}}}},
        {"LowercaseSegment",
         Checksummed(":02000002a000") + ":01000000AA55\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0xA0000, {0xAA}}}},
        // Characters that are not hexadecimal digits count as 255 in their place; the checksums
        // below are those of the spoilt values, so these records pass and show where bytes land.
        {"BadFirstDigitOfPair", ":03000000G5Z0@127\r\n" + End, HexOutcome::Complete, 2, {}, {{0, {0xF5, 0xF0, 0xF1}}}},
        {"BadSecondDigitOfPair", ":020000005GAZ00\r\n" + End, HexOutcome::Complete, 2, {}, {{0, {0xFF, 0xFF}}}},
        {"BadThirdAddressDigit", ":0110G000AA55\r\n" + End, HexOutcome::Complete, 2, {}, {{0x1FF0, {0xAA}}}},
        {"BadFirstAddressDigit", ":01X00000AA65\r\n" + End, HexOutcome::Complete, 2, {}, {{0xFF000, {0xAA}}}},
        {"BadLastAddressDigit", ":010A0x00AA4C\r\n" + End, HexOutcome::Complete, 2, {}, {{0x00AFF, {0xAA}}}},
        {"BadSegmentDigit",
         ":02000002Z0000C\r\n:01000000AA55\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0xFF0000, {0xAA}}}},
        {"BadTypeDigitsAreData",
         ":01000000AA55\r\n:010001ZZBB44\r\n" + End,
         HexOutcome::Complete,
         3,
         {},
         {{0, {0xAA, 0xBB}}}},
        // Mended: the input may end before a record of count 0.
        {"EmptyInput", "", HexOutcome::EndedEarly, 1, {}, {}},
        {"NoEndRecord", ":0400000001020304F2\r\n", HexOutcome::EndedEarly, 2, {}, {{0, {1, 2, 3, 4}}}},
        // A record cut off is not written: its checksum was never seen.
        {"TruncatedInData", ":0400000001020304F2\r\n:04000400AABB", HexOutcome::EndedEarly, 2, {}, {{0, {1, 2, 3, 4}}}},
        {"TruncatedBeforeTheChecksum",
         ":0400000001020304F2\r\n:01000400AA",
         HexOutcome::EndedEarly,
         2,
         {},
         {{0, {1, 2, 3, 4}}}},
        {"TruncatedInAddress", ":0400000001020304F2\r\n:040", HexOutcome::EndedEarly, 2, {}, {{0, {1, 2, 3, 4}}}},
        {"TruncatedEndRecord", ":000000", HexOutcome::EndedEarly, 1, {}, {}},
        {"TruncatedInSegment", ":02000002", HexOutcome::EndedEarly, 1, {}, {}},
        // Mended: a file that is not Intel HEX stops at its eighth misplaced record.
        {"SevenMisplacedRecordsStillConvert",
         Repeat(" 01000000AA55\r\n", 7) + End,
         HexOutcome::Complete,
         8,
         {1, 2, 3, 4, 5, 6, 7},
         {{0, {0xAA}}}},
        {"EighthMisplacedRecordStops",
         Repeat(" 01000000AA55\r\n", 8) + End,
         HexOutcome::NotHex,
         8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {{0, {0xAA}}}},
    };
}

// Like the FileCase overload, this names a failing reader case by its name alone.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace hexcases
