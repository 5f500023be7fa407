// kovractl's output as plain functions: JSON pieces, the write's bars, lines and outcomes, the
// journal line, and the exit code each failure maps to.
#include "cli/DeviceStatus.h"
#include "cli/ExitCodes.h"
#include "cli/Journal.h"
#include "cli/Json.h"
#include "cli/PortWriter.h"
#include "cli/SystemSeam.h"
#include "cli/WriteReport.h"

#include "platform/afx/LastError.h"

#include <gtest/gtest.h>

#include <csignal>

#include <cmath>
#include <limits>

TEST(Json, StringsAreEscapedAndAlwaysValidUtf8)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"line\nend\r\ttab", "\"line\\nend\\r\\ttab\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b[1A", "\"\\u001b[1A\""},
        {"Прибор", "\"Прибор\""},
        {"bad \xCF\xF0 cp1251", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD cp1251\""},
        {"cut \xD0", "\"cut \xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// Finite values print in the shortest form that reads back as the same float, so 22.8f is "22.8".
// JSON has no number for NaN or the infinities, so they come out as quoted strings.
TEST(Json, FloatsReadBackAsTheSameSingle)
{
    EXPECT_EQ(JsonFloat(22.8f), "22.8");
    EXPECT_EQ(JsonFloat(-0.04f), "-0.04");
    EXPECT_EQ(JsonFloat(123.456f), "123.456");
    EXPECT_EQ(JsonFloat(std::numeric_limits<float>::quiet_NaN()), "\"NaN\"");
    EXPECT_EQ(JsonFloat(std::numeric_limits<float>::infinity()), "\"Infinity\"");
    EXPECT_EQ(JsonFloat(-std::numeric_limits<float>::infinity()), "\"-Infinity\"");
    // The round trip covers a tiny value, one near the float maximum, and fractions with no exact
    // binary form.
    for (float value : {1e-30f, 3.4e38f, 0.1f, 1.0f / 3.0f})
        EXPECT_EQ(std::stof(JsonFloat(value)), value);
}

TEST(StatusFormat, MissingValuesShowAsDashesAndNulls)
{
    // A default DeviceStatus holds no values and counts as no answer; each missing field shows as
    // "--" in text and null in JSON.
    DeviceStatus status;
    EXPECT_FALSE(status.AnyAnswer());
    EXPECT_EQ(StatusText(status), "T1 = --\nT2 = --\nT3 = --\nT4 = --\nflags: --\nbattery: --\nversion: --\n");
    EXPECT_EQ(StatusJson(status), "{\"t1\":null,\"t2\":null,\"t3\":null,\"t4\":null,\"flags\":null,"
                                  "\"battery_raw\":null,\"battery_v\":null,\"version\":null}");
    // A battery of 0 is a value, not a missing one: it shows as 0.00V and 0, never dashes or null.
    // The expected text shows 0x50 as flags 2 and 4 on.
    status.flags = 0x50;
    status.battery = 0;
    // The quote stays bare in text and is escaped in JSON.
    status.version = std::string("a\"b");
    EXPECT_TRUE(status.AnyAnswer());
    EXPECT_NE(StatusText(status).find("flags: 1 off, 2 on, 3 off, 4 on\nbattery: 0.00V\nversion: a\"b\n"),
              std::string::npos);
    EXPECT_NE(StatusJson(status).find("\"flags\":[false,true,false,true],\"battery_raw\":0,\"battery_v\":0.00,"
                                      "\"version\":\"a\\\"b\"}"),
              std::string::npos);
}

// ProgressBarLine takes the port, the blocks done out of 240, the seconds elapsed and a width.
// Every line fits the width and begins with the port name.
TEST(WriteReport, BarFitsItsWidthAndShowsCountPercentRateAndTimeLeft)
{
    for (int width : {40, 60, 80, 200}) {
        for (int done : {0, 1, 120, 239, 240}) {
            const std::string bar = ProgressBarLine("Com2", done, done * 0.15, width);
            EXPECT_LE(static_cast<int>(bar.size()), width) << bar;
            EXPECT_EQ(bar.rfind("Com2", 0), 0u) << bar;
        }
    }
    // Half of 240 blocks in 18 s leaves another 18 s at the same pace.
    const std::string half = ProgressBarLine("Com2", 120, 18.0, 80);
    EXPECT_NE(half.find("120/240   50%"), std::string::npos) << half;
    EXPECT_NE(half.find("0:18 left"), std::string::npos) << half;
    EXPECT_NE(half.find(" B/s"), std::string::npos) << half;
    // At 240 of 240 the time shown is the whole elapsed time, marked "in all".
    EXPECT_NE(ProgressBarLine("Com2", 240, 36.0, 80).find("240/240  100%"), std::string::npos);
    EXPECT_NE(ProgressBarLine("Com2", 240, 36.0, 80).find("0:36 in all"), std::string::npos);
    EXPECT_EQ(ProgressBarLine("Com2", 0, 0, 80).find("left"), std::string::npos) << "nothing to reckon with yet";

    // 1 + 256 + 129 x done bytes in elapsed seconds.
    EXPECT_DOUBLE_EQ(BytesPerSecond(240, 36.0), 31217.0 / 36.0);
    // Above, 1 + 256 + 129 × 240 = 31217 bytes over 36 s. SecondsLeft uses the pace so far: 60
    // blocks in 9 s leave 180 blocks, which take 27 s. With nothing done it returns 0 instead of
    // dividing by zero.
    EXPECT_DOUBLE_EQ(SecondsLeft(60, 9.0), 27.0);
    EXPECT_DOUBLE_EQ(SecondsLeft(0, 9.0), 0.0);
}

// Over blocks 0 to 240, a plain progress line falls due ten times.
TEST(WriteReport, PlainLinesEveryTenthAndOutcomes)
{
    int due = 0;
    for (int done = 0; done <= 240; ++done)
        due += PlainLineDue(done) ? 1 : 0;
    EXPECT_EQ(due, 10);
    EXPECT_EQ(PlainProgressLine("Com1", 24), "Com1: 24/240 blocks (10%)");

    // A PortResult holds the port, its code, the block it ended at (-1 for none) and a message. In
    // JSON, -1 and an empty message become null.
    const PortResult ok{"Com1", ExitCode::Ok, -1, ""};
    const PortResult rejected{"Com2", ExitCode::Rejected, 117, "the device rejected block 117"};
    EXPECT_EQ(ResultLine(ok), "Com1: written");
    EXPECT_EQ(ResultLine(rejected), "Com2: rejected: the device rejected block 117");
    EXPECT_EQ(JsonResultEvent(ok),
              "{\"event\":\"result\",\"port\":\"Com1\",\"ok\":true,\"error\":null,\"block\":null,\"message\":null}");
    EXPECT_EQ(JsonResultEvent(rejected), "{\"event\":\"result\",\"port\":\"Com2\",\"ok\":false,\"error\":\"rejected\","
                                         "\"block\":117,\"message\":\"the device rejected block 117\"}");
    EXPECT_EQ(JsonBlockEvent("Com1", 5), "{\"event\":\"block\",\"port\":\"Com1\",\"block\":5}");
    // The stray byte is printed in decimal: 0x57 as 87.
    EXPECT_EQ(JsonStrayEvent("Com1", 0, 0x57), "{\"event\":\"stray\",\"port\":\"Com1\",\"block\":0,\"byte\":87}");

    const PortResult busy{"Com3", ExitCode::PortBusy, -1, "busy"};
    // The overall code is Ok when every port succeeded, and also when there are no ports.
    // Otherwise order matters: the same two failures give Rejected or PortBusy depending on which
    // comes first.
    EXPECT_EQ(OverallCode({ok, ok}), ExitCode::Ok);
    EXPECT_EQ(OverallCode({ok, rejected, busy}), ExitCode::Rejected);
    EXPECT_EQ(OverallCode({busy, rejected}), ExitCode::PortBusy);
    EXPECT_EQ(OverallCode({}), ExitCode::Ok);
}

// lineLost turns a NoAnswer or Rejected ending into Io. A Rejected ending with a last reply reads
// as a rejected block; without one, it reads as the device having stopped answering. Unmatched
// gives Rejected and names the unasked byte.
TEST(WriteReport, EachEndingOfTheWriteCommandGetsItsCode)
{
    const struct {
        WriteResult result;
        std::optional<BYTE> lastReply;
        bool lineLost;
        ExitCode code;
        int block;
        std::string message;
    } cases[] = {
        {{WriteOutcome::Completed}, BYTE{'O'}, false, ExitCode::Ok, -1, ""},
        {{WriteOutcome::NoAnswer}, std::nullopt, false, ExitCode::NoAnswer, -1, "no echo to \"W\""},
        {{WriteOutcome::NoAnswer}, std::nullopt, true, ExitCode::Io, -1, "line was lost"},
        {{WriteOutcome::Rejected, 117}, BYTE{'B'}, false, ExitCode::Rejected, 117, "rejected block 117"},
        {{WriteOutcome::Rejected, 3}, std::nullopt, false, ExitCode::Rejected, 3, "stopped answering at block 3"},
        {{WriteOutcome::Rejected, 100}, std::nullopt, true, ExitCode::Io, 100, "hang-up) at block 100"},
        {{WriteOutcome::Unmatched, 101, BYTE{0x06}},
         BYTE{'O'},
         false,
         ExitCode::Rejected,
         101,
         "replies could not be matched to its blocks: an unasked byte 0x06 came at block 101"},
        {{WriteOutcome::Interrupted, 57}, BYTE{'O'}, false, ExitCode::TerminateSignal, 57, "interrupted at block 57"},
    };
    for (const auto& c : cases) {
        // Only the interrupted case passes SIGTERM; the others pass 0.
        const int signal = c.code == ExitCode::TerminateSignal ? SIGTERM : 0;
        const PortResult judged = JudgeWrite("Com2", c.result, c.lastReply, c.lineLost, signal);
        EXPECT_EQ(judged.code, c.code) << c.message;
        EXPECT_EQ(judged.block, c.block) << c.message;
        // Messages are checked as substrings, so only their telling part is fixed.
        EXPECT_NE(judged.message.find(c.message), std::string::npos) << judged.message;
    }
}

// Opening a port maps errors differently from making an output. A missing file or path is NoPort
// here, and denied access is NoPermission; for an output, both would be CannotCreate.
TEST(ExitCodes, PortFailuresMapToTheirCodes)
{
    const struct {
        DWORD error;
        ExitCode code;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, ExitCode::NoPort},      {ERROR_PATH_NOT_FOUND, ExitCode::NoPort},
        {ERROR_DEV_NOT_EXIST, ExitCode::NoPort},       {ERROR_INVALID_FUNCTION, ExitCode::NoPort},
        {ERROR_DIRECTORY, ExitCode::NoPort},           {ERROR_SHARING_VIOLATION, ExitCode::PortBusy},
        {ERROR_ACCESS_DENIED, ExitCode::NoPermission}, {ERROR_GEN_FAILURE, ExitCode::Io},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortOpenExitCode(c.error), c.code) << c.error;
    EXPECT_STREQ(KindName(ExitCode::CannotCreate), "cannot-create");
    // ToInt gives the process exit value, 77 for NoPermission.
    EXPECT_EQ(ToInt(ExitCode::NoPermission), 77);
}

// The row text and journal word come from the ending alone, since every case passes ExitCode::Ok.
// A block of -1 drops "at block" from the row and is written as "none" in the journal.
TEST(WriteReport, EachEndingHasItsWordOnTheRowAndInTheJournal)
{
    const struct {
        WriteEnding ending;
        int block;
        const char* row;
        const char* word;
    } cases[] = {
        {WriteEnding::Written, -1, "written", "written"},
        {WriteEnding::Rejected, 5, "REJECTED at block 5", "rejected"},
        {WriteEnding::NoAnswer, -1, "NO ANSWER", "no-answer"},
        {WriteEnding::NoAnswer, 17, "NO ANSWER at block 17", "no-answer"},
        {WriteEnding::LineLost, 100, "LINE LOST at block 100", "line-lost"},
        {WriteEnding::Unmatched, 0, "UNMATCHED at block 0", "unmatched"},
        {WriteEnding::Interrupted, 57, "INTERRUPTED at block 57", "interrupted"},
        {WriteEnding::NotOpened, -1, "NOT OPENED", "not-opened"},
    };
    for (const auto& c : cases) {
        const PortResult result{"Com2", ExitCode::Ok, c.block, "", c.ending};
        EXPECT_EQ(EndingText(result), c.row);
        EXPECT_EQ(EndingWord(c.ending), c.word);
        // Seconds are written with three decimals, 1.5 as 1.500, and the time string comes last.
        const std::string journal = JournalResultLine(result, 1.5, "T");
        EXPECT_EQ(journal, std::string("Com2 result=") + c.word +
                               " block=" + (c.block >= 0 ? std::to_string(c.block) : "none") + " seconds=1.500 time=T");
        // An ended row keeps the width of a running one: its bar ends in the same column.
        const std::string ended = ProgressBarLine("Com2", 117, 3.0, 79, EndingText(result), 6);
        const std::string running = ProgressBarLine("Com2", 117, 3.0, 79, "", 6);
        EXPECT_EQ(ended.find(']'), running.find(']')) << ended;
        // The ending text is followed by two spaces and the elapsed 0:03.
        EXPECT_NE(ended.find(std::string(c.row) + "  0:03"), std::string::npos) << ended;
    }
}

TEST(Journal, RunLineNamesTheImageAndThePorts)
{
    // The image name becomes a JSON string with its quotes escaped, and the ports a JSON array;
    // time, size and digest appear as given.
    EXPECT_EQ(
        JournalRunLine("2026-12-13T08:00:00.000+01:00", "fw \"new\".cod", 32768, "ab12", {"Com1", "/dev/ttyUSB0"}),
        "run time=2026-12-13T08:00:00.000+01:00 image=\"fw \\\"new\\\".cod\" size=32768 sha256=ab12 "
        "ports=[\"Com1\",\"/dev/ttyUSB0\"]");
    EXPECT_EQ(JournalLine("Com2", {117, 0x3A, BYTE{0x4F}}, 129, "T"),
              "Com2 block=117 sum=0x3A reply=0x4F ms=129 time=T");
    EXPECT_EQ(JournalStrayLine("Com2", {101, 0x06}, "T"), "Com2 block=101 stray=0x06 time=T");
}

TEST(Journal, OneLinePerBlockWithSumReplyAndTime)
{
    // Without a time argument the line has no time field. The sum is two hex digits, and a missing
    // reply is "none".
    EXPECT_EQ(JournalLine("Com2", {117, 0x3A, BYTE{0x4F}}, 129), "Com2 block=117 sum=0x3A reply=0x4F ms=129");
    EXPECT_EQ(JournalLine("/dev/ttyUSB0", {0, 0x00, std::nullopt}, 1000),
              "/dev/ttyUSB0 block=0 sum=0x00 reply=none ms=1000");
    EXPECT_EQ(JournalStrayLine("Com2", {101, 0x06}), "Com2 block=101 stray=0x06");
}

TEST(SystemSeam, Sha256AndLocalTimeStamp)
{
    // These are the well-known SHA-256 digests of the empty input and of "abc".
    EXPECT_EQ(SystemSeam::Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(SystemSeam::Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string stamp = SystemSeam::LocalTimeStamp();
    // 'd' a digit, 's' the offset's sign, anything else itself.
    const std::string form = "dddd-dd-ddTdd:dd:dd.dddsdd:dd";
    // The pattern has 29 characters: date, 'T', time to milliseconds, then a signed hours:minutes
    // offset. A stamp of any other length stops the test before the loop indexes past its end.
    ASSERT_EQ(stamp.size(), form.size()) << stamp;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = stamp[i];
        // 'd' and 's' are checked as character classes; every other pattern character must match
        // exactly.
        const bool fits = form[i] == 'd' ? c >= '0' && c <= '9' : form[i] == 's' ? c == '+' || c == '-' : c == form[i];
        EXPECT_TRUE(fits) << stamp << " at " << i;
    }
}
