// The library through its export, on real files, with the message boxes recorded.
#include "HexCases.h"

#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"
#ifndef _WIN32  // pipes, devices, links, permission bits and mounts as Linux has them
#include "tests/support/FileFaults.h"
#endif
#include "tests/support/HexText.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef _WIN32  // pipes, devices, links, permission bits and mounts as Linux has them
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hexcases::Box;
using hexcases::FileCase;
using hexcases::FileCases;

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

#ifdef _WIN32
// Under Wine /proc/self/fd counts the emulator's own descriptors too, which come and go; the C
// runtime hands out its lowest free descriptor, so a file left open moves that one up.
std::size_t OpenDescriptors()
{
    const int fd = _open("NUL", _O_RDONLY);
    if (fd >= 0)
        _close(fd);
    return static_cast<std::size_t>(fd);
}
#else
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
#endif

std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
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
        // What the program is told: an image only when no message said otherwise (the misplaced
        // record numbers are warnings, and the image follows them).
        if (converter.m_bImageWritten)
            EXPECT_EQ(converter.m_strImagePath.str(), converter.m_strPath.str() + "bin");
        else
            EXPECT_TRUE(converter.m_strImagePath.IsEmpty());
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
    EXPECT_TRUE(converter.m_bImageWritten);
    EXPECT_EQ(converter.m_strImagePath.str(), dir / "fw.bin");
}

class ConversionCase : public Conversion, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConversionCase, WritesTheImage)
{
    const FileCase& c = GetParam();
    const std::string hex = dir / "main.hex";
    WriteWholeFile(hex, c.text);
    // An image of an earlier conversion: replaced by a complete one, kept otherwise.
    WriteWholeFile(dir / "main.bin", "an older image");
    Run(hex);
    EXPECT_EQ(prompts.boxes, c.boxes);
    EXPECT_EQ(converter.m_strPath.str(), dir / "main.");
    EXPECT_EQ(converter.m_bImageWritten, c.imageLeft ? TRUE : FALSE);
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"main.hex", "main.bin"})) << "a temporary file is left";
    if (!c.imageLeft) {
        EXPECT_EQ(ReadWholeFile(dir / "main.bin"), "an older image");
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

#ifndef _WIN32  // pipes, devices, links, permission bits and mounts as Linux has them
// Mended: a source that is not a regular file is refused at once; opening a named pipe used to
// wait, window and all, until something wrote into it.
TEST_F(Conversion, SourceThatCannotBeOpenedLeavesAnOlderImageAlone)
{
    fs::create_directory(dir / "dir.hex");
    ASSERT_EQ(::mkfifo((dir / "pipe.hex").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.hex");
    for (const std::string stem : {"fw", "dir", "pipe", "zero"}) {
        SCOPED_TRACE(stem);
        WriteWholeFile(dir / (stem + ".bin"), "an older image of " + stem);
        prompts.boxes.clear();
        const std::string hex = dir / (stem + ".hex");

        EXPECT_FALSE(PipeHadToBeReleased(dir / "pipe.hex", [&] { Run(hex); })) << "the open waited for a writer";
        EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Unable to open this file", MB_OK}}));
        EXPECT_EQ(converter.m_strPath.str(), hex);
        EXPECT_FALSE(converter.m_bImageWritten);
        EXPECT_EQ(ReadWholeFile(dir / (stem + ".bin")), "an older image of " + stem);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.hex"));
}
#endif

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
        // Mended: a name shorter than three characters loses only itself, so the image stays in
        // the source's folder instead of replacing a file in the folder above.
        {"t2/ab", "t2/bin"},
        {"t3/я", "t3/bin"},
        {"t4/abc", "t4/bin"},
    };
    for (const char* folder : {"t2", "t3", "t4"}) {
        fs::create_directory(dir / folder);
        WriteWholeFile(dir / (std::string(folder) + "bin"), "a file of the folder above");
    }
    for (const Name& n : names) {
        SCOPED_TRACE(n.source);
        const std::string hex = dir / n.source;
        WriteWholeFile(hex, End);
        Run(hex);
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_TRUE(converter.m_bImageWritten);
        EXPECT_EQ(ReadWholeFile(dir / n.image), FilledImage());
        const std::string image = dir / n.image;
        EXPECT_EQ(converter.m_strPath.str(), image.substr(0, image.size() - 3));
    }
    for (const char* folder : {"t2", "t3", "t4"})
        EXPECT_EQ(ReadWholeFile(dir / (std::string(folder) + "bin")), "a file of the folder above");
}

#ifndef _WIN32  // pipes, devices, links, permission bits and mounts as Linux has them
TEST_F(Conversion, OlderLongerImageIsReplacedKeepingItsPermissions)
{
    WriteWholeFile(dir / "fw.bin", std::string(300000, 'x'));
    fs::permissions(dir / "fw.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteWholeFile(dir / "fw.hex", ":0100000042BD\r\n" + End);
    Run(dir / "fw.hex");
    EXPECT_EQ(ReadWholeFile(dir / "fw.bin"), ImageStartingWith42());
    EXPECT_EQ(fs::status(dir / "fw.bin").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

TEST_F(Conversion, BaseStartsAtZeroOnEveryCall)
{
    WriteWholeFile(dir / "first.hex", ":020000021000EC\r\n" + End);
    WriteWholeFile(dir / "second.hex", ":0100000042BD\r\n" + End);
    Run(dir / "first.hex");
    Run(dir / "second.hex");
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(ReadWholeFile(dir / "second.bin"), ImageStartingWith42());
}

// The stretch past the fill that no record wrote reads as zeros, also when conversions before it
// in the same process wrote there (two, so that the later one's memory is what they used):
// nothing of an earlier image shows through.
TEST_F(Conversion, GapPastTheFillIsZeroAfterAnEarlierImage)
{
    const std::vector<std::uint8_t> ones(16, 0x55);
    std::string earlier = HexUpper(0x0002);
    for (unsigned address = 0; address < 0x400; address += 16)
        earlier += HexRecord(0, address, ones);
    WriteWholeFile(dir / "earlier.hex", earlier + End);
    WriteWholeFile(dir / "later.hex", HexUpper(0x0002) + HexRecord(0, 0x3F0, ones) + HexRecord(0, 0x100, ones) + End);
    Run(dir / "earlier.hex");
    Run(dir / "earlier.hex");
    Run(dir / "later.hex");
    EXPECT_TRUE(prompts.boxes.empty());

    std::string expected = FilledImage() + std::string(0x400, '\0');
    for (const std::size_t at : {std::size_t{0x20100}, std::size_t{0x203F0}})
        expected.replace(at, 16, std::string(16, '\x55'));
    const std::string image = ReadWholeFile(dir / "later.bin");
    ASSERT_EQ(image.size(), expected.size());
    const auto differ = std::mismatch(image.begin(), image.end(), expected.begin());
    EXPECT_TRUE(differ.first == image.end()) << "first wrong byte at 0x" << std::hex << (differ.first - image.begin());
}

#ifndef _WIN32  // pipes, devices, links, permission bits and mounts as Linux has them
// Mended: a source whose BIN name is the source itself, by its own name or through a link, is
// left as it is; it used to be truncated, read back empty and removed.
struct SameFileCase {
    const char* name;
    const char* source;    // the path given to Convert, relative to the scratch folder
    const char* image;     // the BIN name the library forms from it
    const char* makeLink;  // "symlink"/"hardlink": image is made a link to source; "reverse": source links to image
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameFile : public Conversion, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, SourceIsLeftAsItIs)
{
    const SameFileCase& c = GetParam();
    const std::string text = HexRecord(0, 0, {0x42}) + End;
    const bool reverse = std::string(c.makeLink) == "reverse";
    WriteWholeFile(dir / (reverse ? c.image : c.source), text);
    if (std::string(c.makeLink) == "symlink")
        fs::create_symlink(c.source, dir / c.image);
    else if (std::string(c.makeLink) == "hardlink")
        fs::create_hard_link(dir / c.source, dir / c.image);
    else if (reverse)
        fs::create_symlink(c.image, dir / c.source);
    const std::set<std::string> before = Listing(dir.Path());

    // "./" spellings are taken from the scratch folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.Path());
    const std::string source = std::string(c.source).starts_with("./") ? std::string(c.source) : dir / c.source;
    Run(source);
    fs::current_path(cwd);

    const std::string image = std::string(c.source).starts_with("./") ? std::string(c.image) : dir / c.image;
    EXPECT_EQ(prompts.boxes,
              (std::vector<Box>{{"Unable to create the file " + image + ": it is the source file", MB_OK}}));
    EXPECT_FALSE(converter.m_bImageWritten);
    EXPECT_EQ(Listing(dir.Path()), before);
    EXPECT_EQ(ReadWholeFile(dir / (reverse ? c.image : c.source)), text);
    if (std::string(c.makeLink) == "symlink") {
        EXPECT_TRUE(fs::is_symlink(dir / c.image));
    }
    if (reverse) {
        EXPECT_TRUE(fs::is_symlink(dir / c.source));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFile,
                         ::testing::Values(SameFileCase{"NamedBin", "firmware.bin", "firmware.bin", ""},
                                           SameFileCase{"NamedCabin", "cabin", "cabin", ""},
                                           SameFileCase{"DotSlash", "./x.bin", "./x.bin", ""},
                                           SameFileCase{"BinIsALinkToTheSource", "fw.hex", "fw.bin", "symlink"},
                                           SameFileCase{"BinIsAHardLinkOfTheSource", "fw.hex", "fw.bin", "hardlink"},
                                           SameFileCase{"SourceIsALinkToTheBin", "fw.hex", "fw.bin", "reverse"}),
                         [](const ::testing::TestParamInfo<SameFileCase>& p) { return p.param.name; });

// A name that stands for no regular file, or for one that may not be replaced, is refused before
// anything is written; what it stands for is kept.
TEST_F(Conversion, ImageThatCannotBeCreatedIsNamedAndNothingIsWritten)
{
    WriteWholeFile(dir / "plain", "a regular file");
    fs::create_directory(dir / "a.bin");                       // a folder
    fs::create_symlink(dir / "plain/b.bin", dir / "b.bin");    // a link through a regular file
    fs::create_symlink("/dev/full", dir / "c.bin");            // a device
    ASSERT_EQ(::mkfifo((dir / "d.bin").c_str(), 0600), 0);     // a named pipe
    fs::create_symlink(dir / "nowhere/e.bin", dir / "e.bin");  // a link that leads nowhere
    fs::create_symlink(dir / "a.bin", dir / "f.bin");          // a link to a folder
    for (const std::string stem : {"a", "b", "c", "d", "e", "f"}) {
        SCOPED_TRACE(stem);
        prompts.boxes.clear();
        const std::string hex = dir / (stem + ".hex");
        WriteWholeFile(hex, ":0100000042BD\r\n" + End);
        const std::set<std::string> before = Listing(dir.Path());
        Run(hex);
        EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Unable to create the file " + dir / (stem + ".bin"), MB_OK}}));
        EXPECT_FALSE(converter.m_bImageWritten);
        EXPECT_EQ(Listing(dir.Path()), before);
        EXPECT_EQ(converter.m_strPath.str(), dir / (stem + "."));
    }
    EXPECT_TRUE(fs::is_empty(dir / "a.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "plain"), "a regular file");
    for (const char* link : {"b.bin", "c.bin", "e.bin", "f.bin"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    EXPECT_TRUE(fs::is_fifo(dir / "d.bin"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Mended: a link keeps its place and the file it leads to gets the image, as writing through the
// link always gave; a failed conversion leaves that file as it was, instead of removing the link.
TEST_F(Conversion, LinkedImageReplacesWhatTheLinkLeadsTo)
{
    fs::create_directory(dir / "images");
    WriteWholeFile(dir / "images/kept.bin", "an older image");
    fs::create_symlink("images/kept.bin", dir / "fw.bin");

    WriteWholeFile(dir / "fw.hex", HexRecord(0, 0, {0x42}) + ":0100010043FF\r\n" + End);
    Run(dir / "fw.hex");
    EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Checksum error in record 2", MB_OK}}));
    EXPECT_TRUE(fs::is_symlink(dir / "fw.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "images/kept.bin"), "an older image");
    EXPECT_EQ(Listing(dir / "images"), std::set<std::string>{"kept.bin"});

    prompts.boxes.clear();
    WriteWholeFile(dir / "fw.hex", HexRecord(0, 0, {0x42}) + End);
    Run(dir / "fw.hex");
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_TRUE(converter.m_bImageWritten);
    EXPECT_TRUE(fs::is_symlink(dir / "fw.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "images/kept.bin"), ImageStartingWith42());
    EXPECT_EQ(Listing(dir / "images"), std::set<std::string>{"kept.bin"});
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"fw.hex", "fw.bin", "images"}));
}

// Mended: a disk that fills up part-way (here a file size limit, which stops root too) leaves the
// older image and its link as they were; it used to leave no image at all, or a link's target
// holding 128 KiB of 0xFF.
TEST_F(Conversion, ImageThatCannotBeWrittenIsReportedAndTheOlderOneKept)
{
    fs::create_directory(dir / "images");
    WriteWholeFile(dir / "images/kept.bin", "a linked older image");
    fs::create_symlink("images/kept.bin", dir / "linked.bin");
    WriteWholeFile(dir / "plain.bin", "an older image");
    for (const std::string stem : {"plain", "linked"}) {
        SCOPED_TRACE(stem);
        prompts.boxes.clear();
        WriteWholeFile(dir / (stem + ".hex"), HexRecord(0, 0, {0x42}) + End);
        const std::set<std::string> before = Listing(dir.Path());
        {
            FileSizeLimit limit(65536);
            ASSERT_TRUE(limit.Active());
            Run(dir / (stem + ".hex"));
        }
        EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Unable to write the file " + dir / (stem + ".bin"), MB_OK}}));
        EXPECT_FALSE(converter.m_bImageWritten);
        EXPECT_EQ(Listing(dir.Path()), before);
        EXPECT_EQ(Listing(dir / "images"), std::set<std::string>{"kept.bin"});
    }
    EXPECT_EQ(ReadWholeFile(dir / "plain.bin"), "an older image");
    EXPECT_TRUE(fs::is_symlink(dir / "linked.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "images/kept.bin"), "a linked older image");
}

// A folder on a read-only mount stops root as well as anyone: the image cannot be made there, and
// the older one stays.
TEST_F(Conversion, ReadOnlyFolderKeepsItsImage)
{
    fs::create_directory(dir / "files");
    WriteWholeFile(dir / "files/fw.hex", HexRecord(0, 0, {0x42}) + End);
    WriteWholeFile(dir / "files/fw.bin", "an older image");
    ReadOnlyView view(dir / "files", dir / "ro");
    if (!view.Error().empty())
        GTEST_SKIP() << "no read-only mount here: " << view.Error();
    Run(dir / "ro/fw.hex");
    EXPECT_EQ(prompts.boxes, (std::vector<Box>{{"Unable to create the file " + dir / "ro/fw.bin", MB_OK}}));
    EXPECT_FALSE(converter.m_bImageWritten);
    EXPECT_EQ(ReadWholeFile(dir / "files/fw.bin"), "an older image");
    EXPECT_EQ(Listing(dir / "files"), (std::set<std::string>{"fw.hex", "fw.bin"}));
}
#endif

}  // namespace
