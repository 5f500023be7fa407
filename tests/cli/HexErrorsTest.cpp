// A bad HEX source as convert, verify and write tell it: "FILE:LINE: reason", with the line a
// person opens the file at, and exit 65.
#include "Kovractl.h"
#include "ModelLine.h"
#include "WriteImages.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

namespace {

const std::string kData0 = ":0400000001020304F2";  // four bytes at 0000, sum right
const std::string kData4 = ":0400040001020304EE";  // four bytes at 0004, sum right
// The end record that every well-formed source closes with. Cases that leave it out, or cut a
// record short, expect "unexpected end of file" at the last line that was read.
const std::string kEnd = ":00000001FF";

struct HexErrorCase {
    const char* name;
    std::string hex;
    int exitCode;
    std::string reason;  // after "kovractl: FILE:"
};

const HexErrorCase kCases[] = {
    {"Checksum", kData0 + "\r\n:0400040001020304F0\r\n" + kEnd + "\r\n", 65, "2: checksum error"},
    {"BadCharacter", kData0 + "\r\n" + kData4 + "\r\n:04000800010Z0304EA\r\n" + kEnd + "\r\n", 65,
     "3: bad character 'Z'"},
    {"BadCharacterInTheCount", kData0 + "\r\n:G400040001020304EE\r\n" + kEnd + "\r\n", 65, "2: bad character 'G'"},
    {"MisplacedThenChecksum", std::string(" ").append(kData0, 1) + "\r\n:0400040001020304F0\r\n" + kEnd + "\r\n", 65,
     "2: checksum error (line 1 does not begin with ':')"},
    {"BlankInTheData", kData0 + "\r\n:04000400010 0304EE\r\n" + kEnd + "\r\n", 65, "2: bad character ' '"},
    {"ControlCharacter", kData0 + "\r\n:0400040001\t20304EE\r\n" + kEnd + "\r\n", 65, "2: bad character 0x09"},
    {"BlankLinesCount", kData0 + "\r\n\r\n\r\n:0400040001020304F0\r\n" + kEnd + "\r\n", 65, "4: checksum error"},
    {"LineFeedsAlone", kData0 + "\n" + kData4 + "\n\n:0400080001020304F0\n" + kEnd + "\n", 65, "4: checksum error"},
    {"ShortLine", kData0 + "\r\n:0400\r\n" + kData4 + "\r\n" + kEnd + "\r\n", 65, "2: line too short"},
    {"ShortLastLine", kData0 + "\r\n:04000400\r\n", 65, "2: unexpected end of file"},
    {"NoEndRecord", kData0 + "\r\n" + kData4 + "\r\n", 65, "2: unexpected end of file"},
    {"CutInARecord", kData0 + "\r\n:04000400010203", 65, "2: unexpected end of file"},
    {"AddressOutOfRange", ":020000040200F8\r\n" + kData0 + "\r\n" + kEnd + "\r\n", 65, "2: address out of range"},
    {"AddressRecordOfWrongLength", kData0 + "\r\n:0400000200000000FA\r\n" + kEnd + "\r\n", 65,
     "2: address record of wrong length"},
    {"NotHex", std::string(20000, 'q'), 65, "1: not in Intel HEX format"},
    {"NotHexAfterALine", kData0 + "\r\n" + std::string(20000, 'q'), 65, "2: not in Intel HEX format"},
    {"MisplacedColonWarnsOnly", kData0 + "\r\n " + kData4.substr(1) + "\r\n" + kEnd + "\r\n", 0,
     "2: line 2 does not begin with ':'; read as if it did"},
};

class HexErrors : public testing::TestWithParam<HexErrorCase> {};

}  // namespace

TEST_P(HexErrors, ConvertVerifyAndWriteNameTheLine)
{
    const HexErrorCase& c = GetParam();
    ScratchDir dir;
    const std::string hex = dir / "fw.hex";
    WriteWholeFile(hex, c.hex);
    // A valid second image, so any HEX message that verify prints can only come from fw.hex.
    WriteWholeFile(dir / "other.cod", MakeCod(7));
    // The full scratch path is part of the message, so the reason must follow "PATH:" exactly.
    const std::string expected = "kovractl: " + hex + ":" + c.reason + "\n";

    const RunResult convert = RunKovractl({"convert", hex});
    EXPECT_EQ(convert.exitCode, c.exitCode) << convert.err;
    EXPECT_EQ(convert.err, expected);

    const RunResult verify = RunKovractl({"verify", dir / "other.cod", hex});
    // Only the first expected.size() characters are compared, so anything verify prints after the
    // HEX message goes unchecked.
    EXPECT_EQ(verify.err.substr(0, expected.size()), expected);
    // The warning case's verify exit code is left unchecked; failing cases must exit 65.
    if (c.exitCode != 0) {
        EXPECT_EQ(verify.exitCode, 65);
    }

    // The model line gives write a real port to open, so its exit 65 and its message come from the
    // source. An empty stdout with -q shows that nothing was printed before the rejection.
    if (c.exitCode != 0) {
        ModelLine line;
        const RunResult write = RunKovractl({"write", hex, "--port", line.Path(), "-q"});
        EXPECT_EQ(write.exitCode, 65) << write.err;
        EXPECT_EQ(write.err, expected);
        EXPECT_EQ(write.out, "");
    }
}

// The case name becomes the test's name suffix, so each name must be unique and use only letters,
// digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, HexErrors, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HexErrorCase>& p) { return std::string(p.param.name); });
