// The status exchanges and the echo test over a real pseudo-terminal against the device model.
#include "ModelPort.h"

#include "device/Exchanges.h"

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
};

TEST_F(ExchangeTest, StatusQueriesBringTheDevicesValues)
{
    model.SetReadings({23.5f, 5.0f, 123.456f, -0.04f});
    model.SetFlags(0xA0);
    model.SetBattery(1023);
    model.SetVersion(std::string_view("QK6120 v2"));

    const Readings readings = QueryReadings(port);
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(readings[i].has_value()) << i;
    EXPECT_EQ(*readings[0], 23.5f);
    EXPECT_EQ(*readings[1], 5.0f);
    EXPECT_EQ(*readings[2], 123.456f);
    EXPECT_EQ(*readings[3], -0.04f);
    EXPECT_EQ(QueryFlags(port), std::optional<BYTE>(0xA0));
    EXPECT_EQ(QueryBattery(port), std::optional<WORD>(1023));
    EXPECT_EQ(QueryVersion(port), std::optional<std::string>("QK6120 v2"));
    EXPECT_TRUE(EchoTest(port));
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
        EXPECT_EQ(QueryVersion(port), std::optional<std::string>(text)) << length;
    }
}

// A reply that does not arrive whole gives no value, so the window keeps what it showed.
TEST_F(ExchangeTest, ShortOrMissingRepliesGiveNoValue)
{
    qk6120::Faults cut;
    cut.shortReply = 6;  // T1 and half of T2
    model.SetFaults(Only("t", cut));
    const Readings readings = QueryReadings(port);
    EXPECT_TRUE(readings[0].has_value());
    EXPECT_FALSE(readings[1].has_value());
    EXPECT_FALSE(readings[2].has_value());
    EXPECT_FALSE(readings[3].has_value());

    qk6120::Faults silent;
    silent.silent = true;
    model.SetFaults(silent);
    EXPECT_FALSE(QueryFlags(port).has_value()) << "no flag byte is no flags, not the command byte";
    EXPECT_FALSE(QueryBattery(port).has_value());
    EXPECT_FALSE(QueryVersion(port).has_value());
    EXPECT_FALSE(EchoTest(port));

    cut.shortReply = 1;
    model.SetFaults(Only("b", cut));
    EXPECT_FALSE(QueryBattery(port).has_value());
}

TEST_F(ExchangeTest, VersionWithoutItsLengthEndsAtOnce)
{
    qk6120::Faults echoOnly;
    echoOnly.shortReply = 1;  // "V" and nothing more
    model.SetFaults(Only("V", echoOnly));
    std::optional<std::string> version;
    const long long ms = ElapsedMs([&] { version = QueryVersion(port); });
    EXPECT_FALSE(version.has_value());
    EXPECT_LT(ms, 1000) << "no 86 one-byte reads on a leftover echo";

    echoOnly.shortReply = 4;  // echo, length 11, two letters
    model.SetFaults(Only("V", echoOnly));
    EXPECT_FALSE(QueryVersion(port).has_value());
}

TEST_F(ExchangeTest, WrongEchoesAreNoEchoes)
{
    qk6120::Faults garbage;
    garbage.garbage = true;
    garbage.garbageBytes = {'X'};
    model.SetFaults(garbage);
    EXPECT_FALSE(EchoTest(port));
    EXPECT_FALSE(QueryVersion(port).has_value());
}

// A reply that comes after its read gave up is thrown away before the next query, which then
// reads its own reply, not the tail of the earlier one.
TEST_F(ExchangeTest, LateRepliesDoNotShiftLaterOnes)
{
    model.SetReadings({1.0f, 2.0f, 3.0f, 4.0f});
    model.SetBattery(700);
    qk6120::Faults late;
    // Later than the read's 108 ms even when this machine's timers overrun it by 150 ms.
    late.late = 300ms;
    model.SetFaults(Only("t", late));
    const Readings first = QueryReadings(port);
    EXPECT_FALSE(first[0].has_value());
    ASSERT_TRUE(model.WaitForRepliesSent(2000ms));  // the late reply is waiting when the next query starts
    EXPECT_EQ(QueryBattery(port), std::optional<WORD>(700));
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
    const Readings readings = QueryReadings(port);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(readings[i].value_or(values[i]), values[i]) << "T" << i + 1;
}

TEST(ExchangeWithoutPort, FailsAtOnceAndReadsNothing)
{
    const long long ms = ElapsedMs([] {
        EXPECT_FALSE(QueryReadings(INVALID_HANDLE_VALUE)[0].has_value());
        EXPECT_FALSE(QueryFlags(INVALID_HANDLE_VALUE).has_value());
        EXPECT_FALSE(QueryBattery(INVALID_HANDLE_VALUE).has_value());
        EXPECT_FALSE(QueryVersion(INVALID_HANDLE_VALUE).has_value());
        EXPECT_FALSE(EchoTest(INVALID_HANDLE_VALUE));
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
    EXPECT_EQ(QueryVersion(port), std::optional<std::string>(text));
    const Readings readings = QueryReadings(port);
    EXPECT_TRUE(readings[3].has_value());
    EXPECT_EQ(QueryBattery(port), std::optional<WORD>(512));
    EXPECT_TRUE(EchoTest(port));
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
            gotValue = QueryVersion(port).has_value();
            break;
        default:
            gotValue = QueryReadings(port)[3].has_value();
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
