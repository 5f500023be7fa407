// The profile on Windows: %APPDATA%\<name>.INI, read and written as raw text.
#include "platform/afx/Profile.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test gets its own scratch folder and a path to kovra.INI in it; the file is not created
// here.
class Profile : public ::testing::Test {
protected:
    ScratchDir dir;
    CString path = CString(dir / "kovra.INI");
};

// The test needs APPDATA to be set; the path is that value, a backslash and the name with ".INI"
// appended as given.
TEST_F(Profile, LivesInAppData)
{
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(AfxProfilePath("kovra").str(), std::string(appData) + "\\kovra.INI");
}

// A missing file, or a file without the section, gives the default to both the int and the string
// reader.
TEST_F(Profile, MissingFileOrEntryGivesTheDefault)
{
    EXPECT_EQ(AfxReadProfileInt(path, "DATA", "kovra_port", 1), 1);
    WriteWholeFile(dir / "kovra.INI", "[OTHER]\r\nkovra_port=3\r\n");
    EXPECT_EQ(AfxReadProfileInt(path, "DATA", "kovra_port", 1), 1);
    EXPECT_EQ(AfxReadProfileString(path, "DATA", "kovra_port", "none").str(), "none");
}

// Section and key names match whatever their case, and a value is everything after '=' up to the
// line end, blanks and quotes included. The int reader skips a leading blank and stops at the
// first non-digit, so " 2, or 3 " reads as 2.
TEST_F(Profile, ValuesAreTheRawTextAfterTheEqualsSign)
{
    WriteWholeFile(
        dir / "kovra.INI",
        "; comment\r\n[data]\r\nKOVRA_PORT = 2, or 3 \r\nname=\"quoted\"\r\n[PORTS]\r\nCom2=\\\\.\\COM7\r\n");
    EXPECT_EQ(AfxReadProfileInt(path, "DATA", "kovra_port", 0), 2);
    EXPECT_EQ(AfxReadProfileString(path, "DATA", "kovra_port", "").str(), " 2, or 3 ") << "blanks included";
    EXPECT_EQ(AfxReadProfileString(path, "DATA", "name", "").str(), "\"quoted\"");
    EXPECT_EQ(AfxReadProfileString(path, "PORTS", "Com2", "").str(), "\\\\.\\COM7");
    WriteWholeFile(dir / "kovra.INI", "[DATA]\r\nkovra_port=x3\r\n");
    // The default applies only when the entry is missing: a present value without digits gives 0,
    // not 7.
    EXPECT_EQ(AfxReadProfileInt(path, "DATA", "kovra_port", 7), 0) << "no leading digits reads as 0";
}

// Writing replaces only the matching line and keeps comments and blank lines. A new key in an
// existing section goes after that section's last entry, as Com3 follows Com2, and an unknown
// section is appended.
TEST_F(Profile, WritingOneValueLeavesEveryOtherLineAsItWas)
{
    WriteWholeFile(dir / "kovra.INI", "; kept\r\n[DATA]\r\nother=a,b\r\nkovra_port=1\r\n\r\n[PORTS]\r\nCom2=x\r\n");
    ASSERT_TRUE(AfxWriteProfileString(path, "DATA", "kovra_port", "3"));
    EXPECT_EQ(ReadWholeFile(dir / "kovra.INI"),
              "; kept\r\n[DATA]\r\nother=a,b\r\nkovra_port=3\r\n\r\n[PORTS]\r\nCom2=x\r\n");
    ASSERT_TRUE(AfxWriteProfileString(path, "PORTS", "Com3", "y"));
    EXPECT_EQ(ReadWholeFile(dir / "kovra.INI"),
              "; kept\r\n[DATA]\r\nother=a,b\r\nkovra_port=3\r\n\r\n[PORTS]\r\nCom2=x\r\nCom3=y\r\n");
    ASSERT_TRUE(AfxWriteProfileString(path, "NEW", "k", "v"));
    EXPECT_EQ(AfxReadProfileString(path, "NEW", "k", "").str(), "v");
    EXPECT_EQ(AfxReadProfileString(path, "PORTS", "Com2", "").str(), "x");
}

// The first write creates the file with CRLF line ends and leaves no other entry in the folder.
TEST_F(Profile, FirstWriteMakesTheFileAndNoTemporaryStays)
{
    ASSERT_TRUE(AfxWriteProfileString(path, "DATA", "kovra_port", "1"));
    EXPECT_EQ(ReadWholeFile(dir / "kovra.INI"), "[DATA]\r\nkovra_port=1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

// The folder does not exist beforehand, so the write also creates it, and its UTF-8 name must
// reach the system intact for the read to find the file.
TEST_F(Profile, CyrillicFolderNamesReachTheSystem)
{
    const std::string folder = dir / "профиль";
    const CString cyrillic(folder + "\\kovra.INI");
    ASSERT_TRUE(AfxWriteProfileString(cyrillic, "DATA", "kovra_port", "2"));
    EXPECT_EQ(AfxReadProfileInt(cyrillic, "DATA", "kovra_port", 0), 2);
}

}  // namespace
