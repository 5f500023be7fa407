// The model's plain parts: sums, command-line values, the version text's code page, the drift.
#include "tools/qk6120-sim/Animation.h"
#include "tools/qk6120-sim/CommandLine.h"
#include "tools/qk6120-sim/Cp1251.h"
#include "tools/qk6120-sim/Pacing.h"
#include "tools/qk6120-sim/Replies.h"

#include <gtest/gtest.h>

#include <cmath>

using qk6120::Bytes;

TEST(simParts, BlockSumDropsCarries)
{
    // Sums are taken modulo 256. 128 × 0xFF = 0x7F80 leaves 0x80, and 0x80 + 0x80 + 0x42 = 0x142
    // leaves 0x42.
    EXPECT_EQ(qk6120::BlockSum(Bytes(128, 0xFF)), 0x80);
    EXPECT_EQ(qk6120::BlockSum(Bytes(128, 0x00)), 0x00);
    EXPECT_EQ(qk6120::BlockSum(Bytes{0x80, 0x80, 0x42}), 0x42);
}

TEST(simParts, ByteTimeIsElevenBitsAt9600Baud)
{
    // 11 bits at 9600 baud is 1.1458333 ms. That makes 1,145,833 in the duration's count, with the
    // fraction dropped.
    EXPECT_EQ(qk6120::kByteTime.count(), 1'145'833);
    // A whole write: 31,217 bytes out and 241 back, one after the other.
    EXPECT_NEAR(std::chrono::duration<double>(qk6120::LineTime(31'217 + 241)).count(), 36.05, 0.005);
}

TEST(simParts, Utf8BecomesWindows1251)
{
    EXPECT_EQ(qk6120::Utf8ToCp1251("\xD0\x9F\xD1\x80\xD0\xB8 1"), (Bytes{0xCF, 0xF0, 0xE8, ' ', '1'}));  // "При 1"
    EXPECT_EQ(qk6120::Utf8ToCp1251("\xE2\x82\xAC\xD1\x91"), (Bytes{0x88, 0xB8}));  // euro sign, small io
    // Empty input gives empty bytes, not a failure.
    EXPECT_EQ(qk6120::Utf8ToCp1251(""), Bytes{});
    EXPECT_FALSE(qk6120::Utf8ToCp1251("\xE2\x9C\x93"));  // a check mark: not in the code page
    EXPECT_FALSE(qk6120::Utf8ToCp1251("\xFF"));          // not UTF-8
}

TEST(simParts, ValueParsers)
{
    // Pairs may be split by spaces, commas or colons, or not split at all, and either case of hex
    // digit is taken.
    EXPECT_EQ(qk6120::ParseHexBytes("56 31,2e:0A"), (Bytes{0x56, 0x31, 0x2E, 0x0A}));
    EXPECT_EQ(qk6120::ParseHexBytes("56312E"), (Bytes{0x56, 0x31, 0x2E}));
    EXPECT_EQ(qk6120::ParseHexBytes(""), Bytes{});
    // An odd number of digits and a non-hex digit both fail.
    EXPECT_FALSE(qk6120::ParseHexBytes("5"));
    EXPECT_FALSE(qk6120::ParseHexBytes("5g"));

    EXPECT_EQ(qk6120::ParseFloatList("23.5,5"), (std::vector<float>{23.5f, 5.0f}));
    // More than four values fails, and so does an empty item between commas.
    EXPECT_FALSE(qk6120::ParseFloatList("1,2,3,4,5"));
    EXPECT_FALSE(qk6120::ParseFloatList("1,,2"));

    // A 0x prefix is accepted and the bounds are inclusive. Trailing characters make the parse
    // fail.
    EXPECT_EQ(qk6120::ParseInteger("0xA0", 0, 255), 0xA0);
    EXPECT_FALSE(qk6120::ParseInteger("256", 0, 255));
    EXPECT_FALSE(qk6120::ParseInteger("12x", 0, 255));

    // "sum" asks for the sum to be echoed. Otherwise the value is a single character or a number,
    // which must fit in a byte.
    EXPECT_TRUE(qk6120::ParseAcceptByte("sum")->echoSum);
    EXPECT_EQ(qk6120::ParseAcceptByte("K")->byte, 'K');
    EXPECT_EQ(qk6120::ParseAcceptByte("0x06")->byte, 0x06);
    EXPECT_FALSE(qk6120::ParseAcceptByte("300"));
}

TEST(simParts, CommandLineFillsStateAndFaults)
{
    std::vector<std::string> words = {"qk6120-sim",
                                      "--link",
                                      "/tmp/x",
                                      "--readings",
                                      "1,2",
                                      "--t4",
                                      "-0.5",
                                      "--flags",
                                      "0xA0",
                                      "--battery",
                                      "1023",
                                      "--version",
                                      "\xD0\x9E\xD0\xBA",
                                      "--accept-byte",
                                      "sum",
                                      "--garbage=4142",
                                      "--late-ms",
                                      "250",
                                      "--trickle-ms",
                                      "95",
                                      "--short",
                                      "1",
                                      "--fault-commands",
                                      "tV",
                                      "--reject-block",
                                      "7",
                                      "--hangup-after",
                                      "0",
                                      "--silent-after-echo",
                                      "--stray",
                                      "100:06",
                                      "--no-pace"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    qk6120::CommandLine line;
    std::string error;
    ASSERT_TRUE(qk6120::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << error;
    EXPECT_EQ(line.link, "/tmp/x");
    // "1,2" fills the first two readings and --t4 sets the fourth. The third keeps its default,
    // 123.456.
    EXPECT_EQ(line.state.readings, (std::array<float, 4>{1.0f, 2.0f, 123.456f, -0.5f}));
    EXPECT_EQ(line.state.flags, 0xA0);
    EXPECT_EQ(line.state.battery, 1023);
    // The version is given in UTF-8 and kept as the two single bytes 0xCE 0xEA.
    EXPECT_EQ(line.state.version, (Bytes{0xCE, 0xEA}));
    EXPECT_TRUE(line.state.acceptEchoesSum);
    EXPECT_TRUE(line.faults.garbage);
    // The value after "=" is hex, so 4142 becomes 'A' 'B'.
    EXPECT_EQ(line.faults.garbageBytes, (Bytes{'A', 'B'}));
    EXPECT_EQ(line.faults.late.count(), 250);
    EXPECT_EQ(line.faults.trickle.count(), 95);
    EXPECT_EQ(line.faults.shortReply, 1);
    EXPECT_EQ(line.faults.commands, "tV");
    EXPECT_EQ(line.faults.rejectBlock, 7);
    // Zero is kept as a real count, not treated as unset.
    EXPECT_EQ(line.faults.hangUpAfterBlocks, 0);
    EXPECT_TRUE(line.faults.silentAfterEcho);
    EXPECT_FALSE(line.faults.silent);
    // "100:06" names block 100 and byte 0x06, and a block number places the stray byte after that
    // block.
    EXPECT_EQ(line.faults.stray, qk6120::Faults::Stray::AfterBlock);
    EXPECT_EQ(line.faults.strayBlock, 100);
    EXPECT_EQ(line.faults.strayByte, 0x06);
    EXPECT_FALSE(line.pace);

    qk6120::CommandLine bare;
    char* name[] = {words[0].data()};
    ASSERT_TRUE(qk6120::ParseCommandLine(1, name, bare, error)) << error;
    // With only the program's name, pacing is on.
    EXPECT_TRUE(bare.pace) << "paced unless told otherwise";
}

TEST(simParts, StrayPlaces)
{
    using Stray = qk6120::Faults::Stray;
    // "echo" with no byte defaults to 'W'.
    EXPECT_EQ(qk6120::ParseStray("echo")->where, Stray::AfterEcho);
    EXPECT_EQ(qk6120::ParseStray("echo")->byte, 'W');
    EXPECT_EQ(qk6120::ParseStray("header:42")->where, Stray::AfterHeader);
    EXPECT_EQ(qk6120::ParseStray("header:42")->byte, 0x42);
    // A bare number is a block index. 239 is the highest accepted, while 240 and negative values
    // fail.
    EXPECT_EQ(qk6120::ParseStray("239")->block, 239);
    // Also refused: an empty value, a place with no byte after the colon, a byte given by one hex
    // digit or by two bytes, and an unknown word.
    for (const char* bad : {"240", "-1", "", "echo:", "echo:4", "echo:4243", "tail"})
        EXPECT_FALSE(qk6120::ParseStray(bad)) << bad;
}

TEST(simParts, CommandLineRefusesBadValues)
{
    // Every case must fail with a non-empty error. Among them are a value out of range, a version
    // character missing from the code page, an unknown option, an option missing its value, a link
    // given together with a device, and a word without dashes.
    const std::vector<std::vector<std::string>> cases = {
        {"--flags", "300"},
        {"--reject-block", "240"},
        {"--version", "\xE2\x9C\x93"},
        {"--bogus"},
        {"--t1"},
        {"--link", "a", "--device", "b"},
        {"stray"},
        {"--stray", "240"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> words = {"qk6120-sim"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        qk6120::CommandLine line;
        std::string error;
        EXPECT_FALSE(qk6120::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(simParts, DriftMovesReadingsBatteryAndOneFlagAtATime)
{
    qk6120::DeviceState base;
    base.battery = 20;
    base.flags = 0x00;
    // The second argument is the time in seconds. The readings must differ between 4 s and 5 s and
    // stay within 3.5 of the base.
    const qk6120::DeviceState later = qk6120::Drift(base, 4.0);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(later.readings[i], qk6120::Drift(base, 5.0).readings[i]) << i;
        EXPECT_LE(std::fabs(later.readings[i] - base.readings[i]), 3.5f) << i;
    }
    EXPECT_NE(later.battery, base.battery);
    EXPECT_LE(std::abs(int(later.battery) - 20), 40);
    // From 20, 45 s of drift would go below zero, and the battery stops at 0.
    EXPECT_EQ(qk6120::Drift(base, 45.0).battery, 0);  // clamped, not wrapped to 65535
    EXPECT_EQ(qk6120::Drift(base, 0.0).readings, base.readings);
    EXPECT_EQ(qk6120::Drift(base, 0.0).battery, base.battery);
    // One flag at a time: none at 1 s, 0x80 at 4 s, 0x40 at 7 s, 0x10 at 13 s, and none again at
    // 16 s.
    EXPECT_EQ(qk6120::Drift(base, 1.0).flags, 0x00);
    EXPECT_EQ(later.flags, 0x80);
    EXPECT_EQ(qk6120::Drift(base, 7.0).flags, 0x40);
    EXPECT_EQ(qk6120::Drift(base, 13.0).flags, 0x10);
    EXPECT_EQ(qk6120::Drift(base, 16.0).flags, 0x00);
}
