// convert, decode and verify on HEX and COD files, as a script runs them: what lands beside the
// source, and the exit code of every kind of bad input.
#include "Kovractl.h"

#include "ImageTestSupport.h"
#include "KovraVersion.h"
#include "Pty.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// The names directly in dir, as a sorted set, so a test can compare the whole folder and catch any
// leftover or temporary file.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The BIN image the library makes of data placed at their addresses: 128 KiB of 0xFF under them.
std::string BinOf(const std::vector<std::pair<std::size_t, std::string>>& placed)
{
    // replace overwrites bytes.size() bytes at `at`; the string grows only if the data runs past
    // its end.
    std::string bin(131072, '\xFF');
    for (const auto& [at, bytes] : placed)
        bin.replace(at, bytes.size(), bytes);
    return bin;
}

// The COD image of a BIN image under the first key of a run.
std::string CodOf(const std::string& bin)
{
    // The first 256 bytes of a COD are this key; the image follows, encoded with it.
    const std::vector<std::uint8_t> key = SequenceLowBytes(256);
    // Only bytes up to the last one that is not 0xFF are encoded. For {0, "\x01\xFF\xFF\xFF"}, n
    // is 1. An all-0xFF image gives n = 0 and a COD of the key alone.
    std::size_t n = bin.find_last_not_of('\xFF');
    n = n == std::string::npos ? 0 : n + 1;
    std::string cod(key.begin(), key.end());
    for (std::size_t j = 0; j < n; ++j)
        cod += static_cast<char>(static_cast<std::uint8_t>(bin[j]) + key[j % 256]);
    return cod;
}

// The end record that closes every HEX text in these cases.
const std::string kEnd = HexEnd();

// One convert run. exitCode is the process's expected exit value; placed, read by BinOf, only
// matters when that value is 0.
struct ConvertCase {
    const char* name;
    std::string hex;
    int exitCode;
    std::vector<std::pair<std::size_t, std::string>> placed;  // for a conversion that succeeds
};

class ConvertFiles : public testing::TestWithParam<ConvertCase> {};

}  // namespace

// A conversion must do one of two things. It either leaves main.bin and main.cod with the expected
// bytes and prints their paths, or it leaves the folder as it was and writes only to stderr. A
// good result is then checked again with verify and decode.
TEST_P(ConvertFiles, WritesBinAndCodAsOpenDoesOrNothing)
{
    const ConvertCase& c = GetParam();
    ScratchDir dir;
    WriteWholeFile(dir / "main.hex", c.hex);
    const RunResult run = RunKovractl({"convert", dir / "main.hex"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Any failure must leave only main.hex: no partial BIN, no COD and no temporary file.
    if (c.exitCode != 0) {
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"main.hex"}) << "nothing is left of a failed conversion";
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
        return;
    }
    const std::string bin = BinOf(c.placed);
    EXPECT_EQ(ReadWholeFile(dir / "main.bin"), bin);
    EXPECT_EQ(ReadWholeFile(dir / "main.cod"), CodOf(bin));
    // stdout lists the BIN path, then the COD path, one per line.
    EXPECT_EQ(run.out, dir / "main.bin" + "\n" + dir / "main.cod" + "\n");

    // verify agrees with what convert made, and decode gives the image back.
    EXPECT_EQ(RunKovractl({"verify", dir / "main.cod", dir / "main.hex"}).exitCode, 0);
    const RunResult decoded = RunKovractl({"decode", dir / "main.cod"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    // decode gives back the BIN cut where CodOf stopped encoding, that is, the COD's size less its
    // 256 key bytes, so trailing 0xFF is not restored. For EndRecordOnly this is empty.
    EXPECT_EQ(decoded.out, bin.substr(0, CodOf(bin).size() - 256));
    // Neither verify nor decode leaves a file beside the three.
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"main.bin", "main.cod", "main.hex"}));
}

// Segment records place data at the segment value times 16: 1000 lands at 0x10000 and 1800 at
// 0x18000. Every bad HEX, whether cut short, lacking an end record, empty or not HEX at all, exits
// 65. "\x7F" is a literal apart from "ELF" because a hex escape would otherwise swallow the E and
// F after it. Each test is named after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFiles,
    testing::Values(ConvertCase{"EndRecordOnly", kEnd, 0, {}},
                    ConvertCase{"DataAfterSegment1000",
                                ":020000021000EC\r\n:0400000001020304F2\r\n" + kEnd,
                                0,
                                {{0x10000, "\x01\x02\x03\x04"}}},
                    ConvertCase{"Segment1800IsAt18000",
                                ":020000021800E4\r\n:0400000001020304F2\r\n" + kEnd,
                                0,
                                {{0x18000, "\x01\x02\x03\x04"}}},
                    ConvertCase{"DataAtZero",
                                HexRecord(0, 0, {1, 2, 3, 4}) + HexRecord(0, 4, {0xAA, 0xBB, 0xCC, 0xDD}) + kEnd,
                                0,
                                {{0, "\x01\x02\x03\x04\xAA\xBB\xCC\xDD"}}},
                    ConvertCase{"TrailingFillNotCarried",
                                HexRecord(0, 0, {1, 0xFF, 0xFF, 0xFF}) + kEnd,
                                0,
                                {{0, "\x01\xFF\xFF\xFF"}}},
                    ConvertCase{"TruncatedFile", ":0400000001020304F2\r\n:0400", 65, {}},
                    ConvertCase{"NoEndRecord", ":0400000001020304F2\r\n", 65, {}}, ConvertCase{"EmptyFile", "", 65, {}},
                    ConvertCase{"NotIntelHex",
                                std::string("\x7F"
                                            "ELF\x02\x01\x01",
                                            7) +
                                    std::string(20000, 'q'),
                                65,
                                {}}),
    [](const testing::TestParamInfo<ConvertCase>& p) { return std::string(p.param.name); });

// Segment records place their data where srec_cat places it: at the whole segment value x 16.
// The BIN is the 128 KiB of 0xFF the converter always makes, grown with zeros up to a record that
// lies beyond it.
TEST(ConvertFiles, SegmentsPlaceDataAsSrecCatDoes)
{
    ScratchDir dir;
    // The second record starts at 0xFFF0 and is three bytes long, so the image ends at segment ×
    // 16 + 0xFFF3. For 0x0800 that is 0x17FF3, inside the 128 KiB; 0x1800 gives 0x27FF3 and 0xF000
    // gives 0xFFFF3, both past it.
    for (unsigned segment : {0x0800u, 0x1800u, 0xF000u}) {
        SCOPED_TRACE(segment);
        const std::string hex = dir / "seg.hex";
        WriteWholeFile(hex, HexSegment(segment) + HexRecord(0, 0x10, {1, 2, 3, 4, 5}) +
                                HexRecord(0, 0xFFF0, {9, 8, 7}) + HexEnd());
        ASSERT_EQ(RunKovractl({"convert", hex}).exitCode, 0);
        const std::string bin = ReadWholeFile(dir / "seg.bin");
        const std::size_t end = segment * 16 + 0xFFF0 + 3;
        // The BIN is never shorter than 0x20000; beyond that, it ends exactly after the last
        // record byte.
        ASSERT_EQ(bin.size(), std::max<std::size_t>(end, 0x20000));

        // srec_cat is told to fill as the converter does: 0xFF over the first 128 KiB and, only
        // when the image is longer, 0x00 from there to its end.
        std::string fills = " -fill 0xFF 0 0x20000";
        if (bin.size() > 0x20000)
            fills += " -fill 0x00 0x20000 " + std::to_string(bin.size());
        const std::string reference = dir / "srec.bin";
        // std::system runs srec_cat through the shell, so it must be on the PATH; any nonzero
        // status stops this test.
        ASSERT_EQ(std::system(("srec_cat " + hex + " -Intel" + fills + " -o " + reference + " -Binary").c_str()), 0);
        // A plain bool check means a failure prints neither image; EXPECT_EQ would print both, and
        // they can be close to a megabyte.
        EXPECT_TRUE(bin == ReadWholeFile(reference));
    }
}

// A source that cannot be read exits 66, and one whose BIN or COD cannot be made exits 73. Both
// print nothing on stdout.
TEST(ConvertFailures, SourcesThatCannotBeReadOrImagesThatCannotBeMade)
{
    ScratchDir dir;
    // A BIN image left from an earlier conversion must not be taken for this one's.
    WriteWholeFile(dir / "old.bin", BinOf({{0, "old"}}));
    // A folder named like a HEX file is a source that cannot be read.
    fs::create_directory(dir / "folder.hex");
    WriteWholeFile(dir / "blocked.hex", ":0400000001020304F2\r\n" + kEnd);
    // A folder at an output's name blocks that image even though the source itself is sound.
    fs::create_directory(dir / "blocked.bin");
    WriteWholeFile(dir / "nocod.hex", ":0400000001020304F2\r\n" + kEnd);
    fs::create_directory(dir / "nocod.cod");
    mkfifo((dir / "pipe.hex").c_str(), 0600);

    const struct {
        std::string hex;
        int exitCode;
    } cases[] = {
        {dir / "old.hex", 66},      // missing; its old BIN image stays and no COD is made of it
        {dir / "folder.hex", 66},   // a folder
        {dir / "pipe.hex", 66},     // a FIFO: never opened, so nothing can block
        {dir / "blocked.hex", 73},  // a folder where the BIN image should go
        {dir / "nocod.hex", 73},    // a folder where the COD image should go
    };
    for (const auto& c : cases) {
        const RunResult run = RunKovractl({"convert", c.hex}, RunOptions{{}, -1, -1, 10, 0});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.hex << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.hex;
    }
    // The missing old.hex gets no COD, and the earlier BIN stays byte for byte.
    EXPECT_FALSE(fs::exists(dir / "old.cod"));
    EXPECT_EQ(ReadWholeFile(dir / "old.bin"), BinOf({{0, "old"}}));
}

// decode writes to -o only when the whole COD decodes and the file can be made. Otherwise an
// existing file keeps its content and a new one is not created.
TEST(DecodeFiles, ImageIntoAFileWholeOrNotAtAll)
{
    ScratchDir dir;
    // The COD is built by hand: the 256-byte key, then each plain byte added to the key byte at
    // its index.
    const std::vector<std::uint8_t> key = SequenceLowBytes(256);
    std::string cod(key.begin(), key.end());
    const std::string plain = "\x10\x20\xFF\x30";
    for (std::size_t j = 0; j < plain.size(); ++j)
        cod += static_cast<char>(static_cast<std::uint8_t>(plain[j]) + key[j]);
    WriteWholeFile(dir / "fw.cod", cod);
    // A COD of the key alone decodes to an empty image, exit 0. A COD one byte shorter than the
    // key is bad input, 65.
    WriteWholeFile(dir / "key-only.cod", cod.substr(0, 256));
    WriteWholeFile(dir / "short.cod", cod.substr(0, 255));
    // kept.bin shows that a failed decode leaves an existing output as it was.
    WriteWholeFile(dir / "kept.bin", "older");

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string output;  // the file's content afterwards ("" = must not exist)
        std::string outputPath;
    } cases[] = {
        {{"decode", dir / "fw.cod", "-o", dir / "fw.bin"}, 0, plain, dir / "fw.bin"},
        {{"decode", dir / "key-only.cod", "-o", dir / "empty.bin"}, 0, "", dir / "empty.bin"},
        {{"decode", dir / "short.cod", "-o", dir / "kept.bin"}, 65, "older", dir / "kept.bin"},
        {{"decode", dir / "missing.cod", "-o", dir / "kept.bin"}, 66, "older", dir / "kept.bin"},
        {{"decode", dir / "fw.cod", "-o", dir / "no-folder/fw.bin"}, 73, "", dir / "no-folder/fw.bin"},
        {{"decode", dir / "fw.cod", "-o", dir.Path().string()}, 73, "", ""},
        {{"decode", dir / "fw.cod", "-o"}, 64, "", ""},
    };
    for (const auto& c : cases) {
        const RunResult run = RunKovractl(c.args);
        SCOPED_TRACE(c.args[1] + " -> " + c.outputPath);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // The two cases with no output path, the folder itself as output and -o with nothing after
        // it, check only the exit code.
        if (c.outputPath.empty())
            continue;
        // An empty expected content means "must not exist" only for a failing run. For exit 0, as
        // with empty.bin, the file must exist and be empty.
        if (c.exitCode == 0 || !c.output.empty())
            EXPECT_EQ(ReadWholeFile(c.outputPath), c.output);
        else
            EXPECT_FALSE(fs::exists(c.outputPath));
    }
    // Nothing half-written stays behind under a temporary name.
    EXPECT_EQ(Listing(dir.Path()),
              (std::set<std::string>{"empty.bin", "fw.bin", "fw.cod", "kept.bin", "key-only.cod", "short.cod"}));

    // Binary never goes to a terminal.
    Pty terminal;
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; O_CLOEXEC closes the
    // descriptor on exec.
    const int slave = open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    RunOptions onTerminal;
    onTerminal.stdoutFd = slave;
    // decode without -o writes to stdout, and with stdout on a terminal it refuses with 64.
    EXPECT_EQ(RunKovractl({"decode", dir / "fw.cod"}, onTerminal).exitCode, 64);
    close(slave);
}

// verify exits 0 only when the COD is exactly what the HEX converts to. A changed byte, a cut or
// extended image, a COD shorter than its key, or a bad HEX gives 65; a missing file gives 66.
TEST(VerifyFiles, ExitZeroOnlyForTheImageTheHexConvertsTo)
{
    ScratchDir dir;
    const std::string hex = ":0400000001020304F2\r\n" + kEnd;
    const std::string bin = BinOf({{0, "\x01\x02\x03\x04"}});
    WriteWholeFile(dir / "fw.hex", hex);
    WriteWholeFile(dir / "fw.cod", CodOf(bin));
    std::string changed = CodOf(bin);
    // Offset 258 is image byte 2, past the 256-byte key, so only encoded data changes.
    changed[258] = static_cast<char>(changed[258] + 1);
    WriteWholeFile(dir / "changed.cod", changed);
    // 259 bytes keep the key and three of the four image bytes.
    WriteWholeFile(dir / "cut.cod", CodOf(bin).substr(0, 259));
    WriteWholeFile(dir / "longer.cod", CodOf(bin) + "\x01");
    WriteWholeFile(dir / "short.cod", std::string(100, '\0'));
    WriteWholeFile(dir / "bad.hex", "no records here\r\n");

    const struct {
        std::string cod;
        std::string hex;
        int exitCode;
    } cases[] = {
        {dir / "fw.cod", dir / "fw.hex", 0},       {dir / "changed.cod", dir / "fw.hex", 65},
        {dir / "cut.cod", dir / "fw.hex", 65},     {dir / "longer.cod", dir / "fw.hex", 65},
        {dir / "short.cod", dir / "fw.hex", 65},   {dir / "fw.cod", dir / "bad.hex", 65},
        {dir / "missing.cod", dir / "fw.hex", 66}, {dir / "fw.cod", dir / "missing.hex", 66},
    };
    for (const auto& c : cases) {
        const RunResult run = RunKovractl({"verify", c.cod, c.hex});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.cod << " " << c.hex << ": " << run.err;
    }
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"bad.hex", "changed.cod", "cut.cod", "fw.cod", "fw.hex",
                                                          "longer.cod", "short.cod"}))
        << "verify leaves nothing beside the HEX";
}

// Every usage error exits 64, prints nothing on stdout, and starts its stderr with "kovractl: ".
// Help lists every exit kind, and each command's help starts with its own usage line.
TEST(Usage, BadArgumentsHelpAndVersion)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"flash"},
                                               {"convert"},
                                               {"convert", "a.hex", "b.hex"},
                                               {"status", "--port"},
                                               {"echo", "--json"},
                                               {"status", "--port", "Com1", "--port", "Com2"},
                                               {"verify", "a.cod"},
                                               {"write", "a.cod", "--watch"}}) {
        const RunResult run = RunKovractl(args);
        EXPECT_EQ(run.exitCode, 64) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("kovractl: ", 0), 0u) << run.err;
    }
    const RunResult help = RunKovractl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* kind : {"usage", "bad-input", "no-input", "no-port", "no-answer", "cannot-create", "io",
                             "port-busy", "rejected", "no-permission"})
        EXPECT_NE(help.out.find(kind), std::string::npos) << kind;
    for (const char* command : {"ports", "status", "echo", "convert", "decode", "verify", "write"}) {
        const RunResult commandHelp = RunKovractl({command, "--help"});
        EXPECT_EQ(commandHelp.exitCode, 0) << command;
        EXPECT_EQ(commandHelp.out.rfind(std::string("Usage: kovractl ") + command, 0), 0u) << commandHelp.out;
        // " 76  rejected" is the row of the exit code table that each command's help carries.
        EXPECT_NE(commandHelp.out.find(" 76  rejected"), std::string::npos) << command;
    }
    const RunResult version = RunKovractl({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // KOVRA_VERSION_TEXT is joined to the literals at compile time, so it must expand to a string
    // literal.
    EXPECT_EQ(version.out, "kovractl " KOVRA_VERSION_TEXT "\n");
}
