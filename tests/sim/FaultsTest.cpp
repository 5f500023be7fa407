// Scripted misbehaviour: what goes out instead of the reply, and when.
#include "ModelFixture.h"

#include "tools/qk6120-sim/Pacing.h"
#include "tools/qk6120-sim/Replies.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qk6120::Bytes;

namespace {

struct FaultCase {
    const char* name;
    qk6120::Faults faults;
    const char* command;
    Bytes expected;
};

qk6120::Faults Make(void (*change)(qk6120::Faults&))
{
    qk6120::Faults faults;
    change(faults);
    return faults;
}

const Bytes kBattery{0x00, 0x02};  // the default battery reading, 512

const FaultCase kFaultCases[] = {
    {"Silent", Make([](auto& f) { f.silent = true; }), "b", {}},
    {"SilentOnlyForOthers", Make([](auto& f) {
         f.silent = true;
         f.commands = "tV";
     }),
     "b", kBattery},
    {"ShortOne", Make([](auto& f) { f.shortReply = 1; }), "b", {0x00}},
    {"ShortZero", Make([](auto& f) { f.shortReply = 0; }), "E", {}},
    {"ShortLongerThanReply", Make([](auto& f) { f.shortReply = 5; }), "b", kBattery},
    {"ShortVersionKeepsItsLengthByte", Make([](auto& f) { f.shortReply = 4; }), "V", {'V', 11, 'Q', 'K'}},
    {"GarbageGiven",
     Make([](auto& f) {
         f.garbage = true;
         f.garbageBytes = {'X', 'Y', 'Z'};
     }),
     "b",
     {'X', 'Y', 'Z'}},
    {"GarbageThenShort",
     Make([](auto& f) {
         f.garbage = true;
         f.garbageBytes = {1, 2, 3};
         f.shortReply = 2;
     }),
     "E",
     {1, 2}},
    {"GarbageWrongEcho",
     Make([](auto& f) {
         f.garbage = true;
         f.garbageBytes = {'e'};
         f.commands = "E";
     }),
     "E",
     {'e'}},
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultTest : public ModelFixture, public ::testing::WithParamInterface<FaultCase> {};
using simFaults = ModelFixture;

}  // namespace

TEST_P(FaultTest, ReplyIsShapedByTheFault)
{
    const FaultCase& c = GetParam();
    m_model.SetFaults(c.faults);
    EXPECT_EQ(Ask(c.command, c.expected.size() + 1, 400ms), c.expected);
    EXPECT_EQ(m_model.GetCounters().Count(c.command[0]), 1u);
}

INSTANTIATE_TEST_SUITE_P(sim, FaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(simFaults, RandomGarbageHasTheReplysLengthAndRepeatsWithTheSeed)
{
    const Bytes truth = qk6120::ReadingsReply(m_model.State().readings);
    qk6120::Faults faults;
    faults.garbage = true;
    faults.seed = 77;
    m_model.SetFaults(faults);
    const Bytes first = Ask("t", 17, 400ms);
    m_model.SetFaults(faults);  // the same seed again
    const Bytes second = Ask("t", 17, 400ms);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_NE(first, truth);
    EXPECT_EQ(second, first);
}

TEST_F(simFaults, LateReplyComesOnlyAfterTheDelay)
{
    qk6120::Faults faults;
    faults.late = 400ms;
    m_model.SetFaults(faults);
    const Clock::time_point sent = Clock::now();
    m_line->Write(std::string_view("b"));
    EXPECT_EQ(m_line->Read(1, 250ms), Bytes{});
    EXPECT_EQ(m_line->Read(2, 3000ms), kBattery);
    EXPECT_GE(Clock::now() - sent, 390ms);
}

TEST_F(simFaults, TrickledReplySpacesItsBytes)
{
    qk6120::Faults faults;
    faults.trickle = 60ms;
    faults.commands = "b";
    m_model.SetFaults(faults);
    const Clock::time_point sent = Clock::now();
    m_line->Write(std::string_view("b"));
    EXPECT_EQ(m_line->Read(2, 40ms).size(), 1u) << "the first byte comes at once, the second not yet";
    EXPECT_EQ(m_line->Read(1, 3000ms).size(), 1u);
    EXPECT_GE(Clock::now() - sent, 55ms);
    // Replies of other commands are not spaced.
    const Clock::time_point asked = Clock::now();
    EXPECT_EQ(Ask("t", 16, 1000ms).size(), 16u);
    EXPECT_LT(Clock::now() - asked, 500ms);
}

TEST_F(simFaults, LateReplyLandsInTheNextExchange)
{
    // The program reads a reply for 102 ms; a late one is what the next query reads first.
    qk6120::Faults faults;
    faults.late = 300ms;
    faults.commands = "l";
    m_model.SetFaults(faults);
    EXPECT_EQ(Ask("l", 1, 102ms), Bytes{});
    ASSERT_TRUE(m_model.WaitForRepliesSent(3000ms));
    EXPECT_EQ(Ask("E", 2, 1000ms), (Bytes{0xA0, 'E'}));
}

struct WriteEchoCase {
    const char* name;
    qk6120::Faults faults;
    Bytes echo;
};

void PrintTo(const WriteEchoCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteEchoTest : public ModelFixture, public ::testing::WithParamInterface<WriteEchoCase> {};

const WriteEchoCase kWriteEchoCases[] = {
    {"Silent", Make([](auto& f) { f.silent = true; }), {}},
    {"ShortZero",
     Make([](auto& f) {
         f.shortReply = 0;
         f.commands = "W";
     }),
     {}},
    {"WrongEcho",
     Make([](auto& f) {
         f.garbage = true;
         f.garbageBytes = {'Q'};
     }),
     {'Q'}},
};

TEST_P(WriteEchoTest, WithoutAWEchoTheWriteIsNotTaken)
{
    const WriteEchoCase& c = GetParam();
    m_model.SetFaults(c.faults);
    EXPECT_EQ(Ask("W", 2, 300ms), c.echo);
    m_model.ClearFaults();
    // What the program sends next is a command again, not a header byte.
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
    EXPECT_EQ(m_model.GetCounters().writesStarted, 0u);
}

INSTANTIATE_TEST_SUITE_P(sim, WriteEchoTest, ::testing::ValuesIn(kWriteEchoCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Paced, each byte takes 11 bits at 9600 baud (1.1458 ms); 100 bytes take at least 114.6 ms. The
// upper bounds are loose on purpose: this machine's timers may overrun by a lot.
TEST_F(simFaults, PacedRepliesTakeTheLinesTime)
{
    m_model.SetPacing(true);
    m_model.SetVersion(Bytes(98, 'v'));  // the reply: "V", 98, 98 bytes = 100 bytes
    const Clock::time_point sent = Clock::now();
    const Bytes reply = Ask("V", 100, 5000ms);
    const auto took = Clock::now() - sent;
    ASSERT_EQ(reply.size(), 100u);
    EXPECT_GE(took, 110ms);
    EXPECT_LT(took, 3000ms);

    // The last byte cannot leave before 100 byte times after the command arrived, itself one
    // byte time after it was written. (Spacing between single log entries would not do: a thread
    // woken late sends the bytes that fell due together, keeping the schedule, not the gaps.)
    const auto log = m_model.Log();
    ASSERT_EQ(log.size(), 101u);
    EXPECT_GE(log.back().time - sent, qk6120::LineTime(101));
}

TEST_F(simFaults, PacedBytesReceivedTakeTheLinesTimeToArrive)
{
    m_model.SetPacing(true);
    const Clock::time_point sent = Clock::now();
    m_line->Write(Bytes(99, 0x00));  // 99 bytes the device ignores, then the echo test
    m_line->Write(std::string_view("E"));
    EXPECT_EQ(m_line->Read(1, 5000ms), Bytes{'E'});
    const auto took = Clock::now() - sent;
    EXPECT_GE(took, 110ms);
    EXPECT_LT(took, 3000ms);
}
