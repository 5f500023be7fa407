// The file dialog's filter text and its patterns, as plain functions.
#include "platform/qt/FileFilter.h"

#include <gtest/gtest.h>

namespace {

// Names and pattern lists alternate between bars. Patterns split on ';', with spaces trimmed and
// empty pieces dropped, so "*.bmp; *.ico;;*.png" gives three. A missing last bar still yields the
// pair, an empty name stops parsing, and a name with nothing after it yields nothing.
TEST(ParseFileFilters, GivesEachNameAsWrittenWithThePatternsAfterIt)
{
    struct Case {
        const char* filter;
        QList<QPair<QString, QStringList>> entries;
    };
    const Case cases[] = {
        {"Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|",
         {{"Sourse Files (*.hex)", {"*.hex"}}, {"All files (*.*)", {"*.*"}}}},
        {"Код V6120(6120*.cod)|6120*.cod|All files (*.*)|*.*|",
         {{"Код V6120(6120*.cod)", {"6120*.cod"}}, {"All files (*.*)", {"*.*"}}}},
        {"Images|*.bmp; *.ico;;*.png|", {{"Images", {"*.bmp", "*.ico", "*.png"}}}},
        {"No closing bar|*.a", {{"No closing bar", {"*.a"}}}},
        {"Ends at the empty name|*.a||Never read|*.b|", {{"Ends at the empty name", {"*.a"}}}},
        {"Name without patterns", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const QList<FileFilter> parsed = ParseFileFilters(QString::fromUtf8(c.filter));
        ASSERT_EQ(parsed.size(), c.entries.size()) << c.filter;
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].name, c.entries[i].first) << c.filter;
            EXPECT_EQ(parsed[i].patterns, c.entries[i].second) << c.filter;
        }
    }
}

// Matching ignores case, Cyrillic included. "*.*" and "fw.*" accept names with no dot at all. '?'
// stands for exactly one character, brackets match only themselves, and '*' may match nothing.
TEST(MatchesFileFilter, MatchesAsTheOriginalPlatformDid)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.hex", "main.hex", true},
        {"*.hex", "MAIN.HEX", true},
        {"*.hex", "Main.Hex", true},
        {"*.hex", "main.hex.bak", false},
        {"*.hex", "mainhex", false},
        {"*.hex", ".hex", true},
        {"*.*", "fw.a", true},
        {"*.*", "noextension", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"6120*.cod", "6120.cod", true},
        {"6120*.cod", "6120_v2.COD", true},
        {"6120*.cod", "v6120.cod", false},
        {"6120*.cod", "6120.cod1", false},
        {"fw.*", "fw", true},
        {"fw.*", "FW.bin", true},
        {"fw.*", "fwx", false},
        {"?.hex", "a.hex", true},
        {"?.hex", "ab.hex", false},
        {"[ab].hex", "a.hex", false},
        {"[ab].hex", "[AB].HEX", true},
        {"*.фв", "прошивка.ФВ", true},
        {"*a*b", "xaxxbxb", true},
        {"*a*b", "xaxxbx", false},
        {"*", "", true},
    };
    for (const Case& c : cases) {
        // Each pattern goes in as a one-element list, so only that pattern decides.
        EXPECT_EQ(MatchesFileFilter(QString::fromUtf8(c.name), {QString::fromUtf8(c.pattern)}), c.matches)
            << c.pattern << " against " << c.name;
    }
}

TEST(MatchesFileFilter, AnyPatternOfTheListWillDoAndNoneMatchesNothing)
{
    // One matching pattern in the list is enough, and an empty list matches no name.
    EXPECT_TRUE(MatchesFileFilter("pic.PNG", {"*.bmp", "*.png"}));
    EXPECT_FALSE(MatchesFileFilter("pic.gif", {"*.bmp", "*.png"}));
    EXPECT_FALSE(MatchesFileFilter("pic.gif", {}));
}

}  // namespace
