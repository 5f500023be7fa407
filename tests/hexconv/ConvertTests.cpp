// The library through its export, on real files, with the message boxes recorded.
#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Box {
    std::string text;
    UINT type;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* os)
{
    *os << '"' << box.text << "\" type " << box.type;
}

class RecordingPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT type) override
    {
        boxes.push_back({text.str(), type});
        captions.insert(caption.str());
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        ADD_FAILURE() << "the library asks for no file";
        path.Empty();
        return FALSE;
    }

    std::vector<Box> boxes;
    std::set<std::string> captions;
};

std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
    {
        const std::u8string name = entry.path().filename().u8string();
        names.insert(std::string(name.begin(), name.end()));
    }
    return names;
}

const std::string End = ":00000001FF\r\n";

std::string FilledImage(std::size_t size = 131072)
{
    return std::string(size, '\xFF');
}

// The filled image with 0x42 at offset 0: what the one-record source ":0100000042BD" gives.
std::string ImageStartingWith42()
{
    std::string image = FilledImage();
    image[0] = '\x42';
    return image;
}

class Conversion : public ::testing::Test {
protected:
    void SetUp() override { m_previous = AfxSetPrompts(&prompts); }
    void TearDown() override { AfxSetPrompts(m_previous); }

    // Converts path and checks what holds on every path through the library: both files are
    // closed again, and the boxes carry the program's caption.
    void Run(const std::string& path)
    {
        const std::size_t before = OpenDescriptors();
        ::Convert(CString(path));
        EXPECT_EQ(OpenDescriptors(), before) << "a file was left open";
        for (const std::string& caption : prompts.captions)
            EXPECT_EQ(caption, "hexconv_tests");
    }

    ScratchDir dir;
    RecordingPrompts prompts;

private:
    AfxPrompts* m_previous = nullptr;
};

TEST_F(Conversion, EndRecordOnlyGivesTheFilledImage)
{
    const std::string hex = dir / "fw.hex";
    WriteWholeFile(hex, End);
    Run(hex);
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(ReadWholeFile(dir / "fw.bin"), FilledImage());
    EXPECT_EQ(converter.m_strPath.str(), dir / "fw.");
}

struct FileCase {
    const char* name;
    std::string text;
    std::vector<Box> boxes;
    std::vector<std::pair<std::size_t, std::string>> patches;  // empty image: none is left
    bool imageLeft;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Records(int count, bool colon)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += colon ? ":01000000AA55\r\n" : " 01000000AA55\r\n";
    return text;
}

std::vector<FileCase> FileCases()
{
    const std::string eighth = "This file is not in Intel HEX format";
    return {
        {"DataAfterSegment1000", ":020000021000EC\r\n:0400000001020304F2\r\n" + End, {},
         {{0x10000, "\x01\x02\x03\x04"}}, true},
        {"Segment1800ActsAs1000", ":020000021800E4\r\n:0400000001020304F2\r\n" + End, {},
         {{0x10000, "\x01\x02\x03\x04"}}, true},
        {"Type04WrittenAtBase", ":020000021000EC\r\n:0400000011223344F6\r\n:02000004000FEB\r\n" + End,
         {}, {{0x10000, std::string("\x00\x0F\x33\x44", 4)}}, true},
        {"BlankInPlaceOfFirstColon", " 0400000001020304F2\r\n" + End, {{"1", MB_OK}},
         {{0, "\x01\x02\x03\x04"}}, true},
        {"TwentySixthRecordShowsAs1A", Records(25, true) + " 01000100BB43\r\n" + End,
         {{"1A", MB_OK}}, {{0, "\xAA\xBB"}}, true},
        {"LaterRecordWins", ":0400000011223344F6\r\n:020001005566??\r\n" + End, {},
         {{0, "\x11\x55\x66\x44"}}, true},
        {"RecordBeyond128KiBEndsTheImageAtItsLastByte",
         ":020000022000DC\r\n:02001000AABB??\r\n" + End, {},
         {{0x20000, std::string(16, '\0') + "\xAA\xBB"}}, true},
        {"LowercaseDigits", ":04000000ab5aa5ffxx\n" + End, {}, {{0, "\xAB\x5A\xA5\xFF"}}, true},
        {"LfOnlyLineEnds", ":0400000001020304F2\n:04000400AABBCCDDEE\n:00000001FF\n", {},
         {{0, "\x01\x02\x03\x04\xAA\xBB\xCC\xDD"}}, true},
        {"BadDigitsSpoilTheirField", ":0200G000G55GCC\r\n" + End, {},
         {{0xFF0, "\xF5\xFF"}}, true},
        {"TruncatedFile", ":0400000001020304F2\r\n:0400", {{"Unexpected end of file", MB_OK}}, {},
         false},
        {"NoEndRecord", ":0400000001020304F2\r\n", {{"Unexpected end of file", MB_OK}}, {}, false},
        {"EmptyFile", "", {{"Unexpected end of file", MB_OK}}, {}, false},
        {"SevenMisplacedRecords", Records(7, false) + End,
         {{"1", MB_OK}, {"2", MB_OK}, {"3", MB_OK}, {"4", MB_OK}, {"5", MB_OK}, {"6", MB_OK},
          {"7", MB_OK}},
         {{0, "\xAA"}}, true},
        {"NotIntelHex", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(20000, 'q'),
         {{"1", MB_OK}, {"2", MB_OK}, {"3", MB_OK}, {"4", MB_OK}, {"5", MB_OK}, {"6", MB_OK},
          {"7", MB_OK}, {"8", MB_OK}, {eighth, MB_OK}},
         {}, false},
    };
}

class ConversionCase : public Conversion, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConversionCase, WritesTheImage)
{
    const FileCase& c = GetParam();
    const std::string hex = dir / "main.hex";
    WriteWholeFile(hex, c.text);
    Run(hex);
    EXPECT_EQ(prompts.boxes, c.boxes);
    EXPECT_EQ(converter.m_strPath.str(), dir / "main.");
    if (!c.imageLeft) {
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"main.hex"}) << "no image may be left";
        return;
    }
    std::string expected = FilledImage();
    for (const auto& [offset, bytes] : c.patches) {
        if (offset + bytes.size() > expected.size())
            expected.resize(offset + bytes.size(), '\0');
        expected.replace(offset, bytes.size(), bytes);
    }
    const std::string image = ReadWholeFile(dir / "main.bin");
    ASSERT_EQ(image.size(), expected.size());
    EXPECT_TRUE(image == expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionCase, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& p) { return p.param.name; });

TEST_F(Conversion, SourceThatCannotBeOpenedLeavesAnOlderImageAlone)
{
    WriteWholeFile(dir / "fw.bin", "an older image");
    fs::create_directory(dir / "dir.hex");
    WriteWholeFile(dir / "dir.bin", "another older image");
    for (const std::string name : {"fw.hex", "dir.hex"}) {
        SCOPED_TRACE(name);
        prompts.boxes.clear();
        const std::string hex = dir / name;
        Run(hex);
        EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Unable to open this file", MB_OK}}));
        EXPECT_EQ(converter.m_strPath.str(), hex);
    }
    EXPECT_EQ(ReadWholeFile(dir / "fw.bin"), "an older image");
    EXPECT_EQ(ReadWholeFile(dir / "dir.bin"), "another older image");
}

TEST_F(Conversion, ImageNameLosesTheLastThreeCharacters)
{
    struct Name {
        const char* source;
        const char* image;
    };
    const Name names[] = {
        {"main.hex", "main.bin"},
        {"FW.HEX", "FW.bin"},
        {"fw.a", "fbin"},
        {"прошивка.hex", "прошивка.bin"},
        {"файл.хех", "файл.bin"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.source);
        const std::string hex = dir / n.source;
        WriteWholeFile(hex, End);
        Run(hex);
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_EQ(ReadWholeFile(dir / n.image), FilledImage());
        const std::string image = dir / n.image;
        EXPECT_EQ(converter.m_strPath.str(), image.substr(0, image.size() - 3));
    }
}

TEST_F(Conversion, OlderLongerImageIsReplaced)
{
    WriteWholeFile(dir / "fw.bin", std::string(300000, 'x'));
    WriteWholeFile(dir / "fw.hex", ":0100000042BD\r\n" + End);
    Run(dir / "fw.hex");
    EXPECT_EQ(ReadWholeFile(dir / "fw.bin"), ImageStartingWith42());
}

TEST_F(Conversion, BaseStartsAtZeroOnEveryCall)
{
    WriteWholeFile(dir / "first.hex", ":020000021000EC\r\n" + End);
    WriteWholeFile(dir / "second.hex", ":0100000042BD\r\n" + End);
    Run(dir / "first.hex");
    Run(dir / "second.hex");
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(ReadWholeFile(dir / "second.bin"), ImageStartingWith42());
}

TEST_F(Conversion, ImageThatCannotBeCreatedIsNamedAndNothingIsWritten)
{
    WriteWholeFile(dir / "plain", "a regular file");
    // A folder of the image's name, and a link through a regular file, as if to a folder.
    fs::create_directory(dir / "a.bin");
    fs::create_symlink(dir / "plain/b.bin", dir / "b.bin");
    for (const std::string stem : {"a", "b"}) {
        SCOPED_TRACE(stem);
        prompts.boxes.clear();
        const std::string hex = dir / (stem + ".hex");
        WriteWholeFile(hex, ":0100000042BD\r\n" + End);
        const std::set<std::string> before = Listing(dir.Path());
        Run(hex);
        EXPECT_EQ(prompts.boxes,
                  (std::vector<Box>{{"Unable to create the file " + dir / (stem + ".bin"), MB_OK}}));
        EXPECT_EQ(Listing(dir.Path()), before);
        EXPECT_EQ(converter.m_strPath.str(), dir / (stem + "."));
    }
    EXPECT_TRUE(fs::is_empty(dir / "a.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "plain"), "a regular file");
}

TEST_F(Conversion, ImageThatCannotBeWrittenIsReportedAndRemoved)
{
    fs::create_symlink("/dev/full", dir / "fw.bin");
    WriteWholeFile(dir / "fw.hex", ":0100000042BD\r\n" + End);
    Run(dir / "fw.hex");
    EXPECT_EQ(prompts.boxes,
              (std::vector<Box>{{"Unable to write the file " + dir / "fw.bin", MB_OK}}));
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"fw.hex"});
}

}  // namespace
