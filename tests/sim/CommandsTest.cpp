// The model answers each command with the bytes the device sends, over a real pseudo-terminal.
#include "ModelFixture.h"
#include "ScratchDir.h"

#include "tools/qk6120-sim/Replies.h"

#include <fstream>
#include <sstream>
#include <sys/socket.h>

using namespace std::chrono_literals;
using qk6120::Bytes;

namespace {

Bytes Repeat(std::uint8_t byte, std::size_t count)
{
    return Bytes(count, byte);
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One reply case. The name becomes the test's suffix, the state is set before the command is sent,
// and reply is the exact byte sequence expected.
struct CommandCase {
    const char* name;
    qk6120::DeviceState state;
    const char* command;
    Bytes reply;
};

// Applies one change to a default state. The lambdas in the table below capture nothing, which is
// why they convert to this plain function pointer.
qk6120::DeviceState With(void (*change)(qk6120::DeviceState&))
{
    qk6120::DeviceState state;
    change(state);
    return state;
}

const CommandCase kCommandCases[] = {
    {"Readings",
     With([](auto& s) {
         s.readings = {23.5f, 5.0f, -0.04f, 1e30f};
     }),
     "t",
     // 23.5 = 0x41BC0000, 5 = 0x40A00000, -0.04 = 0xBD23D70A, 1e30 = 0x7149F2CA, least significant first
     {0x00, 0x00, 0xBC, 0x41, 0x00, 0x00, 0xA0, 0x40, 0x0A, 0xD7, 0x23, 0xBD, 0xCA, 0xF2, 0x49, 0x71}},
    {"FlagsA0", With([](auto& s) { s.flags = 0xA0; }), "l", {0xA0}},
    {"Flags0F", With([](auto& s) { s.flags = 0x0F; }), "l", {0x0F}},
    {"Battery512", With([](auto& s) { s.battery = 512; }), "b", {0x00, 0x02}},
    {"BatteryABCD", With([](auto& s) { s.battery = 0xABCD; }), "b", {0xCD, 0xAB}},
    {"VersionCp1251",
     With([](auto& s) {
         // Raw single bytes, not UTF-8: SetState stores the version as given.
         s.version = {0xCF, 0xF0, 0xE8};
     }),
     "V",
     {'V', 3, 0xCF, 0xF0, 0xE8}},
    {"VersionEmpty", With([](auto& s) { s.version.clear(); }), "V", {'V', 0}},
    {"Version255", With([](auto& s) { s.version = Repeat('x', 255); }), "V", Concat({'V', 255}, Repeat('x', 255))},
    {"VersionCutAt255", With([](auto& s) { s.version = Repeat('y', 300); }), "V", Concat({'V', 255}, Repeat('y', 255))},
    {"Echo", qk6120::DeviceState{}, "E", {'E'}},
};

// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandTest : public ModelFixture, public ::testing::WithParamInterface<CommandCase> {};
using simCommands = ModelFixture;

}  // namespace

TEST_P(CommandTest, RepliesExactlyAndNothingMore)
{
    const CommandCase& c = GetParam();
    m_model.SetState(c.state);
    // Asking for one byte more than expected means any extra byte shows up as a mismatch. The case
    // then costs the full 500 ms wait.
    EXPECT_EQ(Ask(c.command, c.reply.size() + 1, 500ms), c.reply);
    // Exactly one count for this command byte and one command in total. Repeated handling or a
    // phantom command would fail here.
    EXPECT_EQ(m_model.GetCounters().Count(c.command[0]), 1u);
    EXPECT_EQ(m_model.GetCounters().commands, 1u);
}

// The generator turns each case's name into the test name, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(sim, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(simCommands, UnknownBytesAreIgnoredCountedAndNoted)
{
    // The length 3 keeps the NUL inside the view. None of the three bytes may draw a reply.
    EXPECT_EQ(Ask(std::string_view("x\0Z", 3), 1, 300ms), Bytes{});
    // The echo shows the model still serves after unknown bytes. It is also the only byte counted
    // as a command.
    EXPECT_EQ(Ask("E", 2, 500ms), Bytes{'E'});
    const qk6120::Counters counters = m_model.GetCounters();
    EXPECT_EQ(counters.unknown, 3u);
    EXPECT_EQ(counters.Count('x'), 1u);
    EXPECT_EQ(counters.Count('\0'), 1u);
    EXPECT_EQ(counters.commands, 1u);
    const auto notes = m_model.Notes();
    ASSERT_FALSE(notes.empty());
    // The first note names the first unknown byte, 'x', in hex.
    EXPECT_NE(notes.front().text.find("0x78"), std::string::npos) << notes.front().text;
}

TEST_F(simCommands, StateSetWhileRunningShowsInTheNextReply)
{
    m_model.SetBattery(100);
    EXPECT_EQ(Ask("b", 2), (Bytes{100, 0}));
    m_model.SetBattery(2000);
    m_model.SetVersion(std::string_view("\xC0\xC1"));
    // 2000 is 0x07D0, sent least significant byte first.
    EXPECT_EQ(Ask("b", 2), (Bytes{0xD0, 0x07}));
    EXPECT_EQ(Ask("V", 4), (Bytes{'V', 2, 0xC0, 0xC1}));
}

TEST_F(simCommands, ServesAgainAfterTheSlaveIsClosedAndReopened)
{
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
    m_line->Close();
    m_line = std::make_unique<PtyClient>(m_model.SlavePath());
    ASSERT_TRUE(m_line->IsOpen());
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
}

// The 200 ms delay holds the reply until after the slave is closed.
TEST_F(simCommands, ReplyDueWhileNobodyHoldsTheLineIsLostLikeOnAClosedPort)
{
    qk6120::Faults faults;
    faults.late = 200ms;
    m_model.SetFaults(faults);
    m_line->Write(std::string_view("E"));
    ASSERT_TRUE(m_model.WaitForCommands(1, 2000ms));
    m_line->Close();
    ASSERT_TRUE(m_model.WaitForRepliesSent(3000ms));
    m_model.ClearFaults();
    m_line = std::make_unique<PtyClient>(m_model.SlavePath());
    // Asking for 3 bytes would catch the lost 'E' if it came through late. Only the default
    // battery reply (512) may arrive, and Sent shows the lost byte was not recorded as sent.
    EXPECT_EQ(Ask("b", 3, 500ms), (Bytes{0x00, 0x02}));
    EXPECT_EQ(m_model.Sent(), (Bytes{0x00, 0x02}));
}

TEST_F(simCommands, LogHoldsEveryByteInOrderWithTimesAndGoesToTheFile)
{
    ScratchDir dir;
    const std::string path = dir / "log.txt";
    ASSERT_TRUE(m_model.SetLogFile(path));
    // 0xA0 is the model's default flags value.
    ASSERT_EQ(Ask("l", 1), Bytes{0xA0});
    ASSERT_EQ(Ask("?E", 1), Bytes{'E'});
    ASSERT_TRUE(m_model.WaitForRepliesSent(2000ms));

    const auto log = m_model.Log();
    // Five entries: one per byte received or sent. The note about '?' is not among them.
    ASSERT_EQ(log.size(), 5u);
    const qk6120::Direction rx = qk6120::Direction::Received, tx = qk6120::Direction::Sent;
    const std::pair<qk6120::Direction, std::uint8_t> expected[] = {
        {rx, 'l'}, {tx, 0xA0}, {rx, '?'}, {rx, 'E'}, {tx, 'E'}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].direction, expected[i].first) << i;
        EXPECT_EQ(log[i].byte, expected[i].second) << i;
        if (i > 0) {
            EXPECT_GE(log[i].time, log[i - 1].time) << i;
        }
    }
    EXPECT_EQ(m_model.Received(), (Bytes{'l', '?', 'E'}));
    EXPECT_EQ(m_model.Sent(), (Bytes{0xA0, 'E'}));

    m_model.Stop();  // flushes the file
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string lines = text.str();
    // Each file line holds the direction, the byte in hex and the byte as a character. A
    // non-printable byte such as 0xA0 is shown as '.'.
    EXPECT_NE(lines.find("rx  6C  'l'"), std::string::npos) << lines;
    EXPECT_NE(lines.find("tx  A0  '.'"), std::string::npos) << lines;
    EXPECT_NE(lines.find("--  unknown command byte 0x3F ignored"), std::string::npos) << lines;
    EXPECT_NE(lines.find("tx  45  'E'"), std::string::npos) << lines;
}

TEST_F(simCommands, StopReturnsPromptlyWithARepliesStillHeldBack)
{
    qk6120::Faults faults;
    // Thirty seconds is far longer than the 2 s bound, so Stop must give up the held reply rather
    // than wait for it.
    faults.late = 30s;
    m_model.SetFaults(faults);
    m_line->Write(std::string_view("E"));
    ASSERT_TRUE(m_model.WaitForCommands(1, 2000ms));
    const auto before = std::chrono::steady_clock::now();
    m_model.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(m_model.IsRunning());
    // Nothing may come out once the model has stopped.
    EXPECT_EQ(m_line->Read(1, 100ms), Bytes{});
}

TEST(simLine, ServesADescriptorHandedOver)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    qk6120::DeviceModel model;
    // The model serves one end of a socket pair. PtyClient holds the other end and closes it when
    // the test ends.
    ASSERT_TRUE(model.AttachFd(pair[0], true));
    ASSERT_TRUE(model.Start());
    PtyClient line(pair[1]);
    model.SetBattery(0x0102);
    line.Write(std::string_view("bE"));
    // Two commands in one write are answered in order: 0x0102 as 0x02 0x01, then the echo.
    EXPECT_EQ(line.Read(3, 2000ms), (Bytes{0x02, 0x01, 'E'}));
}

TEST(simLine, NeedsALine)
{
    qk6120::DeviceModel model;
    // With no pseudo-terminal opened and no descriptor attached, Start fails and nothing runs.
    EXPECT_FALSE(model.Start());
    EXPECT_FALSE(model.IsRunning());
}
