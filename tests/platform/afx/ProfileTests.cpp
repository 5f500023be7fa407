// The profile kept as written: values are the raw text after '=', and writing one value changes
// that line only, the file replaced whole. A profile that is no regular file is left alone.
#include "ScratchDir.h"

#include "platform/afx/IniText.h"
#include "platform/afx/Profile.h"
#include "platform/afx/WinApp.h"
#include "platform/comm/Comm.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

// A by-id path with a comma in it: a reader that splits values into lists would cut it at "A1".
constexpr const char* kById = "/dev/serial/by-id/usb-FTDI_A1,2-port0";

// An empty optional means the key was not found at all, which is not the same as "" for a key that
// is present with an empty value.
struct LookupCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

// googletest prints a parameter with PrintTo, so failures show the case's name rather than its
// bytes.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

// Values come back raw: quotes and surrounding spaces are kept. Lines whose first non-blank
// character is ';' or '#' are skipped. Section and key names match regardless of case. In "com1 =
// /dev/ttyUSB1" the space before '=' is dropped from the key, but the value keeps its leading
// space. The first of two equal keys wins. A byte order mark is skipped only at the very start of
// the text.
const LookupCase kLookups[] = {
    {"ByIdPathWithAComma", std::string("[PORTS]\nCom1=") + kById + "\n", "PORTS", "Com1", kById},
    {"SpacesQuotesPercentCyrillic", "[PORTS]\nCom2= \"/dev/tty USB0\" 50% прибор, 2 \n", "PORTS", "Com2",
     " \"/dev/tty USB0\" 50% прибор, 2 "},
    {"CommentsAreNotEntries", "; Com3=/a\n[PORTS]\n# Com3=/b\n  ;Com3=/c\nCom3=/d\n", "PORTS", "Com3", "/d"},
    {"CommentedOutOnly", "[PORTS]\n;Com3=/c\n", "PORTS", "Com3", std::nullopt},
    {"OtherSectionsKeyIsNotOurs", "[DATA]\nCom1=/x\n[PORTS]\nCom2=/y\n", "PORTS", "Com1", std::nullopt},
    {"CaseOfNamesDoesNotMatter", "[ports]\ncom1 = /dev/ttyUSB1\n", "PORTS", "Com1", " /dev/ttyUSB1"},
    {"CrLfLines", "[DATA]\r\nkovra_port=3\r\n", "DATA", "kovra_port", "3"},
    {"FirstOfTwoCounts", "[DATA]\nkovra_port=2\nkovra_port=0\n", "DATA", "kovra_port", "2"},
    {"EqualsInTheValue", "[PORTS]\nCom4=/dev/a=b\n", "PORTS", "Com4", "/dev/a=b"},
    {"EmptyValue", "[PORTS]\nCom4=\n", "PORTS", "Com4", ""},
    {"LastLineWithoutEnding", "[DATA]\nkovra_port=1", "DATA", "kovra_port", "1"},
    {"NoSuchSection", "[OTHER]\nkovra_port=1\n", "DATA", "kovra_port", std::nullopt},
    {"Utf8BomBeforeTheFirstSection", "\xEF\xBB\xBF[DATA]\nkovra_port=2\n[PORTS]\nCom3=/x\n", "DATA", "kovra_port", "2"},
    {"Utf8BomAndCrLf", "\xEF\xBB\xBF[PORTS]\r\nCom3=/dev/ttyUSB3\r\n", "PORTS", "Com3", "/dev/ttyUSB3"},
    {"MarkInsideTheTextIsPartOfItsLine", "[DATA]\n\xEF\xBB\xBFkovra_port=1\n", "DATA", "kovra_port", std::nullopt},
};

class IniLookupTest : public testing::TestWithParam<LookupCase> {};

// An empty "after" means the write is refused and nothing is produced.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::optional<std::string> after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds comments, blank lines, a comma-bearing value and spaces around '=' in another section, all
// of which a write must leave as they are.
const std::string kHandWritten = std::string("; kovra, set up by hand\n"
                                             "[PORTS]\n"
                                             "Com1=") +
                                 kById +
                                 "\n"
                                 "# the bench adapter\n"
                                 "Com2=/dev/ttyUSB0\n"
                                 "\n"
                                 "[DATA]\n"
                                 "kovra_port=0\n"
                                 "note=keep me, as I am\n"
                                 "\n"
                                 "[Other]\n"
                                 "x = 1\n";

// Changes the first occurrence only, which gives the expected text for a one-line edit.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A new file gets the section header, then the key, ending in '\n'. A missing key goes after the
// last entry of its section, ahead of the blank line that separates sections. Added lines copy the
// file's line ending, and a last line without one first gets an ending. An existing key keeps its
// own spelling. A line break in the value, '=' in the key, ']' in the section or an empty key
// refuses the write.
const WriteCase kWrites[] = {
    {"NewFile", "", "DATA", "kovra_port", "1", "[DATA]\nkovra_port=1\n"},
    {"OnlyThatLineChanges", kHandWritten, "DATA", "kovra_port", "3",
     Replace(kHandWritten, "kovra_port=0", "kovra_port=3")},
    {"AValueWithACommaGoesOutAsIs", kHandWritten, "PORTS", "Com2", "/dev/a,b c",
     Replace(kHandWritten, "Com2=/dev/ttyUSB0", "Com2=/dev/a,b c")},
    {"KeySpellingKept", kHandWritten, "data", "KOVRA_PORT", "2", Replace(kHandWritten, "kovra_port=0", "kovra_port=2")},
    {"MissingKeyAddedAtTheEndOfItsSection", kHandWritten, "PORTS", "Com3", "/dev/ttyS9",
     Replace(kHandWritten, "Com2=/dev/ttyUSB0\n", "Com2=/dev/ttyUSB0\nCom3=/dev/ttyS9\n")},
    {"MissingSectionAddedAtTheEnd", "; only a comment", "DATA", "kovra_port", "-1",
     "; only a comment\n[DATA]\nkovra_port=-1\n"},
    {"CrLfKept", "[DATA]\r\nkovra_port=0\r\n", "DATA", "kovra_port", "1", "[DATA]\r\nkovra_port=1\r\n"},
    {"CrLfForAddedLines", "[DATA]\r\nother=0\r\n", "DATA", "kovra_port", "1", "[DATA]\r\nother=0\r\nkovra_port=1\r\n"},
    {"SectionEndingTheFileWithoutLineEnd", "[DATA]\nother=0", "DATA", "kovra_port", "1",
     "[DATA]\nother=0\nkovra_port=1\n"},
    {"LineBreakInAValueRefused", kHandWritten, "DATA", "kovra_port", "1\n[PORTS]", std::nullopt},
    {"EqualsInAKeyRefused", kHandWritten, "DATA", "a=b", "1", std::nullopt},
    {"BracketInASectionRefused", kHandWritten, "DA]TA", "k", "1", std::nullopt},
    {"EmptyKeyRefused", kHandWritten, "DATA", "", "1", std::nullopt},
    {"Utf8BomKeptAndItsFirstSectionChanged", "\xEF\xBB\xBF[DATA]\nkovra_port=2\n[PORTS]\nCom3=/x\n", "DATA",
     "kovra_port", "-1", "\xEF\xBB\xBF[DATA]\nkovra_port=-1\n[PORTS]\nCom3=/x\n"},
    {"Utf8BomKeyAddedToItsFirstSection", "\xEF\xBB\xBF[DATA]\r\nother=1\r\n", "DATA", "kovra_port", "1",
     "\xEF\xBB\xBF[DATA]\r\nother=1\r\nkovra_port=1\r\n"},
    {"Utf8BomOnly", "\xEF\xBB\xBF", "DATA", "kovra_port", "1", "\xEF\xBB\xBF[DATA]\nkovra_port=1\n"},
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

}  // namespace

TEST_P(IniLookupTest, ReadsTheRawValue)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(IniLookup(c.text, c.section, c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(afx, IniLookupTest, testing::ValuesIn(kLookups),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_P(IniWriteTest, ChangesOnlyItsLine)
{
    const WriteCase& c = GetParam();
    // IniWithValue works on text only, so these cases need no file.
    const std::optional<std::string> after = IniWithValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after);
    if (after) {
        // Whatever was written must read back as exactly the value passed in.
        EXPECT_EQ(IniLookup(*after, c.section, c.key), std::optional<std::string>(c.value)) << "reads back";
    }
}

INSTANTIATE_TEST_SUITE_P(afx, IniWriteTest, testing::ValuesIn(kWrites),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
    // m_dir is joined with the name the fixture's "kovra" application uses for its profile.
    std::string Path() const { return m_dir / "kovra.INI"; }

    ScratchDir m_dir;
    CWinApp m_app{"kovra"};
};

// Mended: Qt's INI reader read the comma as a list separator (the by-id port opened /dev/ttyS0),
// wrote the line back as "A1, 2", and dropped the comments on every exit.
TEST_F(ProfileFileTest, AHandWrittenProfileSurvivesTheProgramsWrite)
{
    WriteWholeFile(Path(), kHandWritten);
    EXPECT_EQ(m_app.GetProfileString("PORTS", "Com1").str(), kById);
    EXPECT_EQ(m_app.GetProfileInt("DATA", "kovra_port", 1), 0u);
    // The inode and mode from before the write are needed to tell a replacement from an in-place
    // rewrite.
    struct stat before {};
    ASSERT_EQ(stat(Path().c_str(), &before), 0);

    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 2));

    EXPECT_EQ(ReadWholeFile(Path()), Replace(kHandWritten, "kovra_port=0", "kovra_port=2"));
    struct stat after {};
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // A new inode shows the file was written elsewhere and renamed over the old one. The equal
    // mode shows the old permissions were carried over.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not rewritten in place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The scratch folder must hold only the profile once the write is done.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// Mended: a profile saved by a Windows editor starts with a UTF-8 byte order mark, and its first
// section was not seen: the remembered Com3 read as the default Com2, and the program's write
// added a second [DATA] at the end.
TEST_F(ProfileFileTest, AProfileStartingWithAByteOrderMarkReadsAndStaysAsWritten)
{
    const std::string written = "\xEF\xBB\xBF[DATA]\r\nkovra_port=2\r\n\r\n[PORTS]\r\nCom3=/dev/ttyUSB3\r\n";
    WriteWholeFile(Path(), written);
    EXPECT_EQ(m_app.GetProfileInt("DATA", "kovra_port", 1), 2u);
    EXPECT_EQ(m_app.GetProfileString("PORTS", "Com3").str(), "/dev/ttyUSB3");

    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 3));
    // Only the value changes: the mark, the CRLF endings and the blank line all stay.
    EXPECT_EQ(ReadWholeFile(Path()), Replace(written, "kovra_port=2", "kovra_port=3"));
}

// The leading decimal digits, 0 when there are none, as the platform reads a profile integer; a
// number no int holds stays out of every range instead of wrapping into one.
TEST_F(ProfileFileTest, IntegersReadAsTheirLeadingDigits)
{
    // " 3" skips the leading space, and "2, or 3" stops at the comma. "4294967297" is 2^32+1,
    // which would wrap to 1 in 32 bits, and "2147483648" is one past INT_MAX, which would wrap to
    // INT_MIN. Both clamp to INT_MAX instead.
    const struct {
        const char* value;
        int read;
    } cases[] = {
        {"9", 9},
        {"-1", -1},
        {" 3", 3},
        {"2, or 3", 2},
        {"x3", 0},
        {"99999999999999999999", std::numeric_limits<int>::max()},
        {"-99999999999999999999", std::numeric_limits<int>::min()},
        {"4294967297", std::numeric_limits<int>::max()},
        {"2147483648", std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        // The file is rewritten before each case and read again by the next call.
        WriteWholeFile(Path(), std::string("[DATA]\nkovra_port=") + c.value + "\n");
        EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("DATA", "kovra_port", 1)), c.read) << c.value;
    }
}

TEST_F(ProfileFileTest, FolderIsMadeForTheFirstWrite)
{
    const std::string nested = m_dir / "a/b";
    // Changed after SetUp, and the write follows it, so the path is looked up at the time of
    // writing.
    setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 1));
    // The missing folders a and b are made, and a new profile gets just the one section and key.
    EXPECT_EQ(ReadWholeFile(nested + "/kovra.INI"), "[DATA]\nkovra_port=1\n");
}

TEST_F(ProfileFileTest, ALinkedProfileStaysALink)
{
    const std::string real = m_dir / "dotfiles.ini";
    WriteWholeFile(real, "[DATA]\nkovra_port=0\n");
    // The profile's name is made a symbolic link to a file elsewhere in the scratch folder.
    ASSERT_EQ(symlink(real.c_str(), Path().c_str()), 0);
    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    // The write goes through to the link's target, and the link itself is not replaced by a
    // regular file.
    EXPECT_EQ(ReadWholeFile(real), "[DATA]\nkovra_port=3\n");
}

namespace {

struct UnusableCase {
    const char* name;
    // Puts a non-regular file system entry at the given path.
    void (*make)(const std::string& path);
};

void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

// Uses the profile fixture's scratch folder and application, with an UnusableCase as parameter.
class UnusableProfileTest : public ProfileFileTest, public testing::WithParamInterface<UnusableCase> {};

}  // namespace

// Mended: a FIFO in the profile's place held the program before its first window. Anything but
// a regular file is ignored with one line on stderr, the defaults apply, and it is not replaced.
TEST_P(UnusableProfileTest, DefaultsApplyAndTheFileIsLeftAlone)
{
    GetParam().make(Path());
    // Capture starts before the first call, so the one expected line is caught whichever call
    // prints it.
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const UINT port = m_app.GetProfileInt("DATA", "kovra_port", 1);
    const CString com2 = m_app.GetProfileString("PORTS", "Com2", "none");
    const BOOL written = m_app.WriteProfileInt("DATA", "kovra_port", 3);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(port, 1u);
    EXPECT_EQ(com2.str(), "none");
    EXPECT_FALSE(written);
    // Opening a FIFO for reading with no writer would block under POSIX, so a time limit shows
    // that it is never opened that way.
    EXPECT_LT(elapsed, std::chrono::seconds(2)) << "nothing blocks";
    // Two reads and a write together print one line only.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(Path()), std::string::npos) << said;
    struct stat info {};
    // lstat looks at the entry itself, so a link would not be followed.
    ASSERT_EQ(lstat(Path().c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << "still what it was";
}

INSTANTIATE_TEST_SUITE_P(afx, UnusableProfileTest,
                         testing::Values(UnusableCase{"Fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
                                         UnusableCase{"Folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ProfilePathTest, ConfigHomeFollowsTheBaseDirectoryRules)
{
    // HOME and XDG_CONFIG_HOME are saved first because this test changes both for the whole
    // process.
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";

    setenv("HOME", "/home/tester", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(AfxProfilePath("kovra").str(), "/cfg/kovra.INI");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // A relative XDG_CONFIG_HOME falls back to HOME plus "/.config", the same path as when the
    // variable is unset.
    EXPECT_EQ(AfxProfilePath("kovra").str(), "/home/tester/.config/kovra.INI") << "a relative one is ignored";
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AfxProfilePath("kovra").str(), "/home/tester/.config/kovra.INI");

    setenv("HOME", home.c_str(), 1);
    // XDG_CONFIG_HOME is restored only if it was set before. Otherwise the earlier unsetenv leaves
    // it absent.
    if (savedXdg)
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}
