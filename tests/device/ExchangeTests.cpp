// The status exchanges and the echo test over a real pseudo-terminal against the device model.
#include "ModelPort.h"

#include "device/Exchanges.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

qk6120::Faults Only(std::string commands, qk6120::Faults faults)
{
    faults.commands = std::move(commands);
    return faults;
}

}  // namespace

class ExchangeTest : public testing::Test {
protected:
    ModelPort line;
    qk6120::DeviceModel& model = line.model;
    HANDLE port = line.port;
    LineRecord record;
};

TEST_F(ExchangeTest, StatusQueriesBringTheDevicesValues)
{
    model.SetReadings({23.5f, 5.0f, 123.456f, -0.04f});
    model.SetFlags(0xA0);
    model.SetBattery(1023);
    model.SetVersion(std::string_view("QK6120 v2"));

    const Readings readings = QueryReadings(port, record);
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(readings[i].has_value()) << i;
    EXPECT_EQ(*readings[0], 23.5f);
    EXPECT_EQ(*readings[1], 5.0f);
    EXPECT_EQ(*readings[2], 123.456f);
    EXPECT_EQ(*readings[3], -0.04f);
    EXPECT_EQ(QueryFlags(port, record), std::optional<BYTE>(0xA0));
    EXPECT_EQ(QueryBattery(port, record), std::optional<WORD>(1023));
    EXPECT_EQ(QueryVersion(port, record), std::optional<std::string>("QK6120 v2"));
    EXPECT_TRUE(EchoTest(port, record));
    const auto received = model.Received();
    EXPECT_EQ(std::string(received.begin(), received.end()), "tlbVE");
}

TEST_F(ExchangeTest, VersionTextOfAnyLength)
{
    for (std::size_t length : {0u, 3u, 255u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>(0xC0 + i % 64));  // Cyrillic letters in Windows-1251
        model.SetVersion(std::string_view(text));
        EXPECT_EQ(QueryVersion(port, record), std::optional<std::string>(text)) << length;
    }
}

// A reply that does not arrive whole gives no value, so the window keeps what it showed.
TEST_F(ExchangeTest, ShortOrMissingRepliesGiveNoValue)
{
    qk6120::Faults cut;
    cut.shortReply = 6;  // T1 and half of T2
    model.SetFaults(Only("t", cut));
    const Readings readings = QueryReadings(port, record);
    EXPECT_TRUE(readings[0].has_value());
    EXPECT_FALSE(readings[1].has_value());
    EXPECT_FALSE(readings[2].has_value());
    EXPECT_FALSE(readings[3].has_value());

    qk6120::Faults silent;
    silent.silent = true;
    model.SetFaults(silent);
    EXPECT_FALSE(QueryFlags(port, record).has_value()) << "no flag byte is no flags, not the command byte";
    EXPECT_FALSE(QueryBattery(port, record).has_value());
    EXPECT_FALSE(QueryVersion(port, record).has_value());
    EXPECT_FALSE(EchoTest(port, record));

    cut.shortReply = 1;
    model.SetFaults(Only("b", cut));
    EXPECT_FALSE(QueryBattery(port, record).has_value());
}

TEST_F(ExchangeTest, VersionWithoutItsLengthEndsAtOnce)
{
    qk6120::Faults echoOnly;
    echoOnly.shortReply = 1;  // "V" and nothing more
    model.SetFaults(Only("V", echoOnly));
    std::optional<std::string> version;
    const long long ms = ElapsedMs([&] { version = QueryVersion(port, record); });
    EXPECT_FALSE(version.has_value());
    EXPECT_LT(ms, 1000) << "no 86 one-byte reads on a leftover echo";

    echoOnly.shortReply = 4;  // echo, length 11, two letters
    model.SetFaults(Only("V", echoOnly));
    EXPECT_FALSE(QueryVersion(port, record).has_value());
}

TEST_F(ExchangeTest, WrongEchoesAreNoEchoes)
{
    qk6120::Faults garbage;
    garbage.garbage = true;
    garbage.garbageBytes = {'X'};
    model.SetFaults(garbage);
    EXPECT_FALSE(EchoTest(port, record));
    EXPECT_FALSE(QueryVersion(port, record).has_value());
}

// A reply that comes after its read gave up is thrown away before the next query's command goes
// out. The line was heard just now, so that query may give nothing, but never the late reply's
// bytes; once the line has been quiet for a read time-out the queries read their own replies.
TEST_F(ExchangeTest, LateRepliesDoNotShiftLaterOnes)
{
    model.SetReadings({1.0f, 2.0f, 3.0f, 4.0f});
    model.SetBattery(700);
    qk6120::Faults late;
    // Later than the read's 108 ms even when this machine's timers overrun it by 150 ms.
    late.late = 300ms;
    model.SetFaults(Only("t", late));
    const Readings first = QueryReadings(port, record);
    EXPECT_FALSE(first[0].has_value());
    ASSERT_TRUE(model.WaitForRepliesSent(2000ms));  // the late reply is waiting when the next query starts
    EXPECT_EQ(QueryBattery(port, record).value_or(700), 700) << "not made of the readings' bytes";
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(QueryBattery(port, record), std::optional<WORD>(700));
}

// A reply late by more than one read's time-out must not slide into the readings after the first:
// each reading shows its own value or nothing.
TEST_F(ExchangeTest, LateReadingsNeverLandInTheNextReading)
{
    const std::array<float, 4> values{1.0f, 2.0f, 3.0f, 4.0f};
    model.SetReadings(values);
    qk6120::Faults late;
    late.late = 150ms;
    model.SetFaults(Only("t", late));
    const Readings readings = QueryReadings(port, record);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(readings[i].value_or(values[i]), values[i]) << "T" << i + 1;
}

TEST(ExchangeWithoutPort, FailsAtOnceAndReadsNothing)
{
    LineRecord record;
    const long long ms = ElapsedMs([&] {
        EXPECT_FALSE(QueryReadings(INVALID_HANDLE_VALUE, record)[0].has_value());
        EXPECT_FALSE(QueryFlags(INVALID_HANDLE_VALUE, record).has_value());
        EXPECT_FALSE(QueryBattery(INVALID_HANDLE_VALUE, record).has_value());
        EXPECT_FALSE(QueryVersion(INVALID_HANDLE_VALUE, record).has_value());
        EXPECT_FALSE(EchoTest(INVALID_HANDLE_VALUE, record));
    });
    EXPECT_LT(ms, 50);
}

// A device at its own pace still gets its longest reply through whole within the budget.
TEST_F(ExchangeTest, PacedRepliesArriveWholeWithinTheirBudget)
{
    model.SetPacing(true);
    const std::string text(255, '\xC0');
    model.SetVersion(std::string_view(text));
    model.SetReadings({1.0f, 2.0f, 3.0f, 4.0f});
    model.SetBattery(512);
    EXPECT_EQ(QueryVersion(port, record), std::optional<std::string>(text));
    const Readings readings = QueryReadings(port, record);
    EXPECT_TRUE(readings[3].has_value());
    EXPECT_EQ(QueryBattery(port, record), std::optional<WORD>(512));
    EXPECT_TRUE(EchoTest(port, record));
}

namespace {

struct TrickleCase {
    const char* name;
    const char* command;
    std::chrono::milliseconds gap;
};

void PrintTo(const TrickleCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrickleTest : public ExchangeTest, public testing::WithParamInterface<TrickleCase> {};

}  // namespace

// Mended: a device that sends one byte of its reply inside every read's bound held the window for
// all of them (255 version bytes 95 ms apart: 24 s; readings 20 ms a byte: 320 ms where the line
// needs 18). The exchange now ends at its budget, about
// 400 ms for the longest version text, and gives no value; the window keeps what it showed.
TEST_P(TrickleTest, ExchangeEndsAtItsBudgetWithNoValue)
{
    const TrickleCase& c = GetParam();
    model.SetVersion(std::string_view(std::string(255, 'v')));
    qk6120::Faults trickle;
    trickle.trickle = c.gap;
    model.SetFaults(Only(c.command, trickle));

    bool gotValue = true;
    const long long ms = ElapsedMs([&] {
        switch (c.command[0]) {
        case 'V':
            gotValue = QueryVersion(port, record).has_value();
            break;
        default:
            gotValue = QueryReadings(port, record)[3].has_value();
            break;
        }
    });

    EXPECT_FALSE(gotValue);
    // The budget, with a generous margin for this machine's timers; the fault took 24 s.
    EXPECT_LT(ms, 400 + 600);
}

INSTANTIATE_TEST_SUITE_P(device, TrickleTest,
                         testing::Values(TrickleCase{"Version95ms", "V", 95ms}, TrickleCase{"Version40ms", "V", 40ms},
                                         TrickleCase{"Readings20ms", "t", 20ms}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

namespace {

struct LeftoverCase {
    const char* name;
    qk6120::Faults faults;  // on the version reply only
};

void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

qk6120::Faults Trickle(std::chrono::milliseconds gap)
{
    qk6120::Faults faults;
    faults.trickle = gap;
    return faults;
}

qk6120::Faults Late(std::chrono::milliseconds delay)
{
    qk6120::Faults faults;
    faults.late = delay;
    return faults;
}

qk6120::Faults Garbage(qk6120::Bytes bytes)
{
    qk6120::Faults faults;
    faults.garbage = true;
    faults.garbageBytes = std::move(bytes);
    return faults;
}

// Every byte of the version reply but its echo and length is '7' (0x37): read as flags it would
// tick flags 3 and 4, read as the battery it would be 0x3737.
const std::string kSevens(16, '7');

qk6120::Bytes EchoedSevensThenMore()
{
    qk6120::Bytes bytes(2 + kSevens.size() + 40, '7');
    bytes[0] = 'V';
    bytes[1] = static_cast<std::uint8_t>(kSevens.size());
    return bytes;
}

class LeftoverTest : public ExchangeTest, public testing::WithParamInterface<LeftoverCase> {};

}  // namespace

// What is left of a version reply given up on (still trickling in, coming late, or a burst of
// noise) is never read as the flags or the battery that follow it at once, as kovractl asks them:
// each gives the device's own value or none, within its own budget; and the line comes back.
TEST_P(LeftoverTest, NeverBecomeTheNextReplies)
{
    const LeftoverCase& c = GetParam();
    model.SetPacing(true);
    model.SetVersion(std::string_view(kSevens));
    model.SetFlags(0x80);
    model.SetBattery(512);
    model.SetFaults(Only("V", c.faults));

    EXPECT_FALSE(QueryVersion(port, record).has_value());
    std::optional<BYTE> flags;
    std::optional<WORD> battery;
    const long long flagsMs = ElapsedMs([&] { flags = QueryFlags(port, record); });
    const long long batteryMs = ElapsedMs([&] { battery = QueryBattery(port, record); });
    EXPECT_EQ(flags.value_or(0x80), 0x80) << "flags made of version bytes";
    EXPECT_EQ(battery.value_or(512), 512) << "battery made of version bytes";
    // Each within its command's and reply's line time plus one read time-out (104 and 108 ms),
    // with a generous margin for this machine's timers.
    constexpr long long kMarginMs = 300;
    EXPECT_LT(flagsMs, 104 + kMarginMs);
    EXPECT_LT(batteryMs, 108 + kMarginMs);

    // Once the device has said all it had to, the next exchange throws away what waits of it,
    // and after a read time-out of quiet the exchanges read their own replies.
    model.ClearFaults();
    ASSERT_TRUE(model.WaitForRepliesSent(5000ms));
    EXPECT_EQ(QueryFlags(port, record).value_or(0x80), 0x80);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(QueryFlags(port, record), std::optional<BYTE>(0x80));
    EXPECT_EQ(QueryBattery(port, record), std::optional<WORD>(512));
    EXPECT_EQ(QueryVersion(port, record), std::optional<std::string>(kSevens));
}

INSTANTIATE_TEST_SUITE_P(device, LeftoverTest,
                         testing::Values(LeftoverCase{"TricklingOneByteIn95ms", Trickle(95ms)},
                                         LeftoverCase{"LateIntoTheFlagsRead", Late(150ms)},
                                         LeftoverCase{"LateIntoTheBatteryRead", Late(300ms)},
                                         LeftoverCase{"GarbageBurstForAnEcho", Garbage(qk6120::Bytes(60, '7'))},
                                         LeftoverCase{"EchoedTextWithGarbageBehind", Garbage(EchoedSevensThenMore())}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A line that never falls quiet takes no command: each exchange waits within its budget for the
// quiet that does not come, gives no value and sends nothing into the noise.
TEST_F(ExchangeTest, ALineThatNeverFallsQuietTakesNoCommandAndHoldsNoExchangePastItsBudget)
{
    model.SetPacing(true);
    model.SetVersion(std::string_view(std::string(255, '7')));
    model.SetFaults(Only("V", Trickle(60ms)));  // 255 bytes over 15 s
    EXPECT_FALSE(QueryVersion(port, record).has_value());
    model.ClearLog();
    struct Bound {
        const char* name;
        std::function<bool()> exchange;
        long long budgetMs;
    };
    const Bound bounds[] = {
        {"readings", [&] { return QueryReadings(port, record)[0].has_value(); }, 128},
        {"flags", [&] { return QueryFlags(port, record).has_value(); }, 104},
        {"battery", [&] { return QueryBattery(port, record).has_value(); }, 108},
        {"version", [&] { return QueryVersion(port, record).has_value(); }, 106},
        {"echo", [&] { return EchoTest(port, record); }, 104},
    };
    for (const Bound& b : bounds) {
        bool gotValue = true;
        const long long ms = ElapsedMs([&] { gotValue = b.exchange(); });
        EXPECT_FALSE(gotValue) << b.name;
        EXPECT_LT(ms, b.budgetMs + 300) << b.name;
    }
    EXPECT_TRUE(model.Received().empty()) << "no command went into a line that was still talking";
}

namespace {

struct TrailingCase {
    const char* name;
    const char* command;
    qk6120::Bytes reply;  // the reply, with more behind it
};

void PrintTo(const TrailingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrailingBytesTest : public ExchangeTest, public testing::WithParamInterface<TrailingCase> {};

}  // namespace

// A reply with more bytes right behind it is not its command's alone (a late reply of an earlier
// command has this one's behind it): it gives no value.
TEST_P(TrailingBytesTest, AReplyWithMoreBehindItGivesNoValue)
{
    const TrailingCase& c = GetParam();
    model.SetPacing(true);
    model.SetFaults(Only(c.command, Garbage(c.reply)));
    bool gotValue = true;
    switch (c.command[0]) {
    case 't':
        gotValue = QueryReadings(port, record)[0].has_value();
        break;
    case 'l':
        gotValue = QueryFlags(port, record).has_value();
        break;
    case 'b':
        gotValue = QueryBattery(port, record).has_value();
        break;
    case 'V':
        gotValue = QueryVersion(port, record).has_value();
        break;
    default:
        gotValue = EchoTest(port, record);
        break;
    }
    EXPECT_FALSE(gotValue);
}

INSTANTIATE_TEST_SUITE_P(device, TrailingBytesTest,
                         testing::Values(TrailingCase{"Readings", "t", qk6120::Bytes(20, 0x41)},
                                         TrailingCase{"Flags", "l", {0x80, 0x80}},
                                         TrailingCase{"Battery", "b", {0x00, 0x02, 0x00}},
                                         TrailingCase{"Version", "V", {'V', 2, 'o', 'k', 'V'}},
                                         TrailingCase{"Echo", "E", {'E', 'E'}}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
