// The plain functions behind kovractl's care for files: which outputs name an input, what the
// library's messages of one conversion come to, and the code of each output failure.
#include "cli/Conversion.h"
#include "cli/ExitCodes.h"
#include "cli/FileClash.h"

#include "platform/afx/LastError.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Outputs are matched to the image and to each other as files, not as path strings: a symlink, a
// hard link and a path through a folder symlink all count as fw.cod itself, while a different file
// or a name not yet taken does not.
TEST(FileClash, OutputsAreComparedAsFilesWithInputsAndEachOther)
{
    ScratchDir dir;
    WriteWholeFile(dir / "fw.cod", "image");
    WriteWholeFile(dir / "other.cod", "other");
    // The target is relative, so it is read against dir and link.cod leads to fw.cod beside it.
    fs::create_symlink("fw.cod", dir.Path() / "link.cod");
    // A hard link shares fw.cod's file under another name with no link target to follow, so only a
    // comparison of file identity can find this clash.
    fs::create_hard_link(dir.Path() / "fw.cod", dir.Path() / "hard.cod");
    // here leads back to dir itself, so here/fw.cod and here/new.bin reach the same files by a
    // longer path.
    fs::create_directory_symlink(dir.Path(), dir.Path() / "here");
    fs::create_symlink("new.bin", dir.Path() / "to-new.bin");          // leads to a name not yet taken
    fs::create_symlink("no-folder/x", dir.Path() / "to-nowhere.bin");  // leads where nothing can be made

    // The first member is the label the clash line uses for the file: "the image" here, and "-o",
    // "a" or "b" for the outputs below.
    const CommandFile image{"the image", dir / "fw.cod"};
    // Only a prefix of the line is fixed. With two outputs the line names the later one first and
    // then the earlier one it repeats, e.g. "b <to-new.bin> is the same file as a ". The "b " case
    // checks nothing past the label.
    const struct {
        std::vector<CommandFile> outputs;
        std::string clash;  // "" for none; else the start of the line
    } cases[] = {
        {{{"-o", dir / "fw.cod"}}, "-o " + dir / "fw.cod" + " is the same file as the image"},
        {{{"-o", dir / "link.cod"}}, "-o " + dir / "link.cod" + " is the same file as the image"},
        {{{"-o", dir / "hard.cod"}}, "-o " + dir / "hard.cod" + " is the same file as the image"},
        {{{"-o", dir / "here/fw.cod"}}, "-o " + dir / "here/fw.cod" + " is the same file as the image"},
        {{{"-o", dir / "other.cod"}}, ""},
        {{{"-o", dir / "new.bin"}}, ""},
        {{{"a", dir / "new.bin"}, {"b", dir / "to-new.bin"}}, "b " + dir / "to-new.bin" + " is the same file as a "},
        {{{"a", dir / "new.bin"}, {"b", dir / "here/new.bin"}}, "b "},
        {{{"a", dir / "new.bin"}, {"b", dir / "new.cod"}}, ""},
        {{{"a", dir / "to-nowhere.bin"}, {"b", dir / "no-folder/x"}}, ""},
    };
    // The two-output cases show that a symlink to a name not yet taken is followed to that name,
    // so it clashes with the output that will create it. Two names whose folder is missing, as in
    // the last case, do not clash.
    for (const auto& c : cases) {
        // Each case's last output path differs, so tracing by it tells a failing case apart.
        SCOPED_TRACE(c.outputs.back().path);
        const std::string line = FileClash({image}, c.outputs);
        if (c.clash.empty()) {
            EXPECT_EQ(line, "");
        } else {
            // rfind with a start of 0 can only match at position 0, so this checks that the line
            // begins with the expected text.
            EXPECT_EQ(line.rfind(c.clash, 0), 0u) << line;
            // Every clash line also says the run wrote nothing.
            EXPECT_NE(line.find("; nothing was written"), std::string::npos) << line;
        }
    }
}

// For an output file, storage faults (full disk, broken pipe, device failure) map to Io, while
// refusals and missing paths or folders map to CannotCreate.
TEST(ExitCodes, OutputFailuresMapToTheirSituation)
{
    const struct {
        DWORD error;
        ExitCode code;
    } cases[] = {
        {ERROR_HANDLE_DISK_FULL, ExitCode::Io},
        {ERROR_BROKEN_PIPE, ExitCode::Io},
        {ERROR_GEN_FAILURE, ExitCode::Io},
        {ERROR_ACCESS_DENIED, ExitCode::CannotCreate},
        {ERROR_WRITE_PROTECT, ExitCode::CannotCreate},
        {ERROR_FILE_NOT_FOUND, ExitCode::CannotCreate},
        {ERROR_PATH_NOT_FOUND, ExitCode::CannotCreate},
        {ERROR_DIRECTORY, ExitCode::CannotCreate},
    };
    // Streaming c.error prints the failing error number beside the mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(OutputFailureCode(c.error), c.code) << c.error;
}

// The BIN name drops at most three characters from the end of the file name, appends "bin", and
// never reaches past the last '/'. main.hex becomes main. + bin, fw.a loses "w.a" to give fbin,
// and short names such as ab or фыв are dropped whole. A dot in a folder name plays no part.
TEST(Conversion, BinImageNameFollowsTheLibrarysCut)
{
    EXPECT_EQ(BinPathFor("main.hex"), "main.bin");
    EXPECT_EQ(BinPathFor("dir/fw.a"), "dir/fbin");
    EXPECT_EQ(BinPathFor("dir/ab"), "dir/bin");
    EXPECT_EQ(BinPathFor("dir.x/ab"), "dir.x/bin");
    EXPECT_EQ(BinPathFor("прошивка.hex"), "прошивка.bin");
    EXPECT_EQ(BinPathFor("d/фыв"), "d/bin");
}

// With the place the reader stopped at, a bad HEX file is told as compilers tell a bad source.
// GCC 12 at -O3 warns that the vectors in this table may be used uninitialised where they are
// destroyed; they are not (a known false alarm of its inliner).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(Conversion, BadHexNamesItsLine)
{
    const struct {
        const char* name;
        bool written;
        std::vector<HeldMessage> messages;
        // As the cases fill it: the line the reader stopped at, whether a character was caught
        // there and which one, and the lines that did not begin with ':'.
        HexStopPlace place;
        ExitCode code;
        std::string line;
    } cases[] = {
        {"Checksum",
         false,
         {{"Checksum error in record 1A", 0}},
         {40, false, 0, {}},
         ExitCode::BadInput,
         "a.hex:40: checksum error"},
        {"BadCharacter",
         false,
         {{"Checksum error in record 3", 0}},
         {3, true, 'Z', {}},
         ExitCode::BadInput,
         "a.hex:3: bad character 'Z'"},
        {"UnprintableCharacter",
         false,
         {{"Checksum error in record 3", 0}},
         {3, true, '\x01', {}},
         ExitCode::BadInput,
         "a.hex:3: bad character 0x01"},
        {"LineCutShort",
         false,
         {{"Checksum error in record 3", 0}},
         {3, true, '\r', {}},
         ExitCode::BadInput,
         "a.hex:3: line too short"},
        {"LastLineCutShort",
         false,
         {{"Unexpected end of file", 0}},
         {3, true, '\n', {}},
         ExitCode::BadInput,
         "a.hex:3: unexpected end of file"},
        {"CutAfterABadCount",
         false,
         {{"Unexpected end of file", 0}},
         {2, true, 'G', {}},
         ExitCode::BadInput,
         "a.hex:2: bad character 'G'"},
        {"HighByte",
         false,
         {{"Checksum error in record 3", 0}},
         {3, true, '\xD0', {}},
         ExitCode::BadInput,
         "a.hex:3: bad character 0xD0"},
        {"OutOfRange",
         false,
         {{"Address out of range in record 2", 0}},
         {2, false, 0, {}},
         ExitCode::BadInput,
         "a.hex:2: address out of range"},
        {"WrongLength",
         false,
         {{"Address record of wrong length in record 5", 0}},
         {7, false, 0, {}},
         ExitCode::BadInput,
         "a.hex:7: address record of wrong length"},
        {"EndedEarly",
         false,
         {{"Unexpected end of file", 0}},
         {9, false, 0, {}},
         ExitCode::BadInput,
         "a.hex:9: unexpected end of file"},
        {"NotHex",
         false,
         {{"1", 0}, {"2", 0}, {"This file is not in Intel HEX format", 0}},
         {5, false, 0, {1, 3}},
         ExitCode::BadInput,
         "a.hex:1: not in Intel HEX format"},
        {"MisplacedThenChecksum",
         false,
         {{"1", 0}, {"Checksum error in record 4", 0}},
         {4, false, 0, {1}},
         ExitCode::BadInput,
         "a.hex:4: checksum error (line 1 does not begin with ':')"},
        {"MisplacedButMade",
         true,
         {{"2", 0}, {"1A", 0}},
         {27, false, 0, {2, 26}},
         ExitCode::Ok,
         "a.hex:2: lines 2, 26 do not begin with ':'; read as if they did"},
        {"OutputFailureKeepsItsForm",
         false,
         {{"Unable to write the file m/a.bin", ERROR_HANDLE_DISK_FULL}},
         {12, false, 0, {}},
         ExitCode::Io,
         "m/a.bin: no space left on device; nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The place is only consulted for input faults. An output failure keeps the output-path
        // form of the overload without a place, and a not-HEX file is placed at its first
        // misplaced line rather than at the stop line.
        const ConversionVerdict verdict = JudgeConversion("a.hex", "m/a.bin", c.written, c.messages, c.place);
        EXPECT_EQ(verdict.code, c.code);
        EXPECT_EQ(verdict.line, c.line);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Without a stop place, the library's own wording is kept behind the input name, and bare record
// names among the messages are gathered into a note about records not beginning with ':'. An
// output message with an error number is retold from that number and ends "; nothing written".
// With ERROR_SUCCESS the library's text stays. The number, not the create or write wording, picks
// the code: a full disk while creating is Io. A missing source is NoInput here, though the same
// error on an output is CannotCreate.
TEST(Conversion, LibraryMessagesBecomeOneLineAndACode)
{
    // Output failure lines begin with this path instead of the input's.
    const std::string bin = "m/a.bin";
    const struct {
        const char* name;
        bool written;
        std::vector<HeldMessage> messages;
        ExitCode code;
        std::string line;
    } cases[] = {
        {"Clean", true, {}, ExitCode::Ok, ""},
        {"MisplacedButMade",
         true,
         {{"1", 0}, {"1A", 0}},
         ExitCode::Ok,
         "a.hex: records 1, 1A do not begin with ':'; read as if they did"},
        {"NotHex",
         false,
         {{"1", 0}, {"2", 0}, {"This file is not in Intel HEX format", 0}},
         ExitCode::BadInput,
         "a.hex: This file is not in Intel HEX format (records 1, 2 do not begin with ':')"},
        {"Checksum",
         false,
         {{"Checksum error in record 3", 0}},
         ExitCode::BadInput,
         "a.hex: Checksum error in record 3"},
        {"EndedEarly", false, {{"Unexpected end of file", 0}}, ExitCode::BadInput, "a.hex: Unexpected end of file"},
        {"DiskFull",
         false,
         {{"Unable to write the file m/a.bin", ERROR_HANDLE_DISK_FULL}},
         ExitCode::Io,
         "m/a.bin: no space left on device; nothing written"},
        {"WriteWithoutReason",
         false,
         {{"Unable to write the file m/a.bin", ERROR_SUCCESS}},
         ExitCode::Io,
         "m/a.bin: Unable to write the file m/a.bin"},
        {"ReadOnly",
         false,
         {{"Unable to create the file m/a.bin", ERROR_WRITE_PROTECT}},
         ExitCode::CannotCreate,
         "m/a.bin: read-only file system; nothing written"},
        {"NoPermission",
         false,
         {{"Unable to create the file m/a.bin", ERROR_ACCESS_DENIED}},
         ExitCode::CannotCreate,
         "m/a.bin: permission denied; nothing written"},
        {"NoRoomForTheTemporaryFile",
         false,
         {{"Unable to create the file m/a.bin", ERROR_HANDLE_DISK_FULL}},
         ExitCode::Io,
         "m/a.bin: no space left on device; nothing written"},
        {"ItsOwnSource",
         false,
         {{"Unable to create the file m/a.bin: it is the source file", 0}},
         ExitCode::Usage,
         "a.hex: Unable to create the file m/a.bin: it is the source file"},
        {"SourceGone",
         false,
         {{"Unable to open this file", ERROR_FILE_NOT_FOUND}},
         ExitCode::NoInput,
         "a.hex: no such file or device"},
        {"Silent", false, {}, ExitCode::BadInput, "a.hex: no BIN image was made from it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no messages, a run that wrote the BIN gives Ok and an empty line. A run that wrote
        // nothing still fails as BadInput, with a line of its own.
        const ConversionVerdict verdict = JudgeConversion("a.hex", bin, c.written, c.messages);
        EXPECT_EQ(verdict.code, c.code);
        EXPECT_EQ(verdict.line, c.line);
    }
}

}  // namespace
