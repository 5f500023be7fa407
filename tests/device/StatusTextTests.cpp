// How readings, battery, flags, version text and clock read on screen.
#include "device/StatusText.h"

#include <gtest/gtest.h>

// Readings are rounded to one decimal: 123.456 reads as 123.5, 7.25 as 7.2, and -0.04 keeps its
// sign as "-0.0".
TEST(StatusText, ReadingsWithOneDecimal)
{
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : {Case{23.5f, "T1 = 23.5"}, Case{5.0f, "T1 = 5.0"}, Case{123.456f, "T1 = 123.5"},
                          Case{-0.04f, "T1 = -0.0"}, Case{0.0f, "T1 = 0.0"}}) {
        EXPECT_EQ(ReadingText(1, c.value), c.text);
    }
    EXPECT_EQ(ReadingText(4, 7.25f), "T4 = 7.2");
}

// The cases fit raw × 5 / 1023 with two decimals: 2000 gives 9.775, shown as 9.78, and 65535 reads
// 320.31V, so nothing caps at 5 V.
TEST(StatusText, BatteryVoltage)
{
    struct Case {
        WORD raw;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0.00V"}, Case{512, "2.50V"}, Case{1023, "5.00V"}, Case{2000, "9.78V"}, Case{65535, "320.31V"}})
        EXPECT_EQ(VoltageText(c.raw), c.text) << c.raw;
}

// Element 0 is bit 7 and element 3 is bit 4, as 0x10 shows; the low nibble is ignored.
TEST(StatusText, FlagsFromTheHighNibble)
{
    using Flags = std::array<BOOL, 4>;
    EXPECT_EQ(FlagBits(0xF0), (Flags{1, 1, 1, 1}));
    EXPECT_EQ(FlagBits(0x0F), (Flags{0, 0, 0, 0}));
    EXPECT_EQ(FlagBits(0xA0), (Flags{1, 0, 1, 0}));
    EXPECT_EQ(FlagBits(0x10), (Flags{0, 0, 0, 1}));
}

TEST(StatusText, VersionTextFromWindows1251)
{
    EXPECT_EQ(Cp1251ToUtf8("\xC2\xE5\xF0\xF1\xE8\xFF 1.2"), "Версия 1.2");
    EXPECT_EQ(Cp1251ToUtf8(""), "");
    EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8"), "Ёё");
    // The length of 3 is given so that the string is built from its bytes as written; 0x98 becomes
    // U+FFFD.
    EXPECT_EQ(Cp1251ToUtf8(std::string("a\x98"
                                       "b",
                                       3)),
              "a\xEF\xBF\xBD"
              "b")
        << "the one undefined byte";
}

TEST(StatusText, ClockWithTwoDigitsEach)
{
    // Each field is zero-padded to two digits.
    EXPECT_EQ(ClockText(9, 5, 3), "09:05:03");
    EXPECT_EQ(ClockText(23, 59, 59), "23:59:59");
    EXPECT_EQ(ClockText(0, 0, 0), "00:00:00");
}
