// The write command's exchange as a plain function, against a device played by hand on a
// pseudo-terminal: replies that come late, and the bounds of the drain.
#include "Pty.h"

#include "device/PortSettings.h"
#include "device/WriteCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The program's end of a pseudo-terminal, opened and set up as the main window does.
class HandPlayedLine : public testing::Test {
protected:
    void SetUp() override
    {
        port = CreateFileA(pty.SlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        SetCommTimeouts(port, &kDeviceTimeouts);
        DCB dcb;
        GetCommState(port, &dcb);
        ApplyDeviceLineSettings(dcb);
        SetCommState(port, &dcb);
    }
    void TearDown() override
    {
        if (device.joinable())
            device.join();
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
    }

    // n bytes from the program, or fewer when it stays quiet for 3 s.
    std::vector<BYTE> Take(std::size_t n)
    {
        std::vector<BYTE> bytes;
        pollfd p{pty.Master(), POLLIN, 0};
        while (bytes.size() < n && poll(&p, 1, 3000) > 0) {
            BYTE buffer[512];
            const ssize_t got = read(pty.Master(), buffer, std::min(sizeof buffer, n - bytes.size()));
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
    void Give(BYTE byte) { pty.Send({byte}); }

    Pty pty;
    HANDLE port = INVALID_HANDLE_VALUE;
    std::thread device;
};

std::vector<BYTE> Image()
{
    std::vector<BYTE> blocks(kBlockCount * kBlockSize);
    std::iota(blocks.begin(), blocks.end(), BYTE{1});
    return blocks;
}

}  // namespace

TEST(BlockSum, IsTheEightBitSumOfTheBlock)
{
    struct Case {
        BYTE fill;
        bool counting;
        BYTE sum;
    };
    for (const Case& c : {Case{0xFF, false, 0x80}, Case{0x00, false, 0x00}, Case{0x01, false, 0x80},
                          Case{0x00, true, 0x40} /* 1..128 sums to 8256 */}) {
        std::array<BYTE, kBlockSize> block;
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = c.counting ? static_cast<BYTE>(i + 1) : c.fill;
        EXPECT_EQ(BlockSum(block), c.sum) << int(c.fill) << " " << c.counting;
    }
}

// A slow device still has each reply judged for its own block: a "B" that comes 400 ms after
// block 2 rejects block 2, not block 3.
TEST_F(HandPlayedLine, LateRepliesAreJudgedForTheirOwnBlock)
{
    const std::vector<BYTE> blocks = Image();
    ASSERT_NE(BlockSum(std::span<const BYTE, kBlockSize>(&blocks[2 * kBlockSize], kBlockSize)), kBlockRejected);
    device = std::thread([this] {
        if (Take(1) != std::vector<BYTE>{'W'})
            return;
        Give('W');
        if (Take(kHeaderSize).size() != kHeaderSize)
            return;
        for (int block = 0; block < 3; ++block) {
            if (Take(kBlockSize + 1).size() != kBlockSize + 1)
                return;
            std::this_thread::sleep_for(400ms);
            Give(block == 2 ? 'B' : 'O');
        }
    });
    const std::array<BYTE, kHeaderSize> header{};
    std::vector<int> announced;

    const WriteResult result = WriteImage(port, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks),
                                          [&](int block) { announced.push_back(block); });

    EXPECT_EQ(result.outcome, WriteOutcome::Rejected);
    EXPECT_EQ(result.block, 2);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2}));
}

TEST(WriteWithoutPort, EndsAtTheHandshake)
{
    const std::vector<BYTE> blocks = Image();
    const std::array<BYTE, kHeaderSize> header{};
    int announced = 0;
    const WriteResult result =
        WriteImage(INVALID_HANDLE_VALUE, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks),
                   [&](int) { ++announced; });
    EXPECT_EQ(result.outcome, WriteOutcome::NoAnswer);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(DrainInput(INVALID_HANDLE_VALUE), 0u);
}

// Mended: a line that never falls silent no longer keeps the drain reading for ever.
TEST_F(HandPlayedLine, DrainEndsAfterTwoSecondsOfContinuousInput)
{
    // A feeder that the machine holds up for 100 ms makes a silence that ends the drain early:
    // such a run proves nothing and is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::atomic<bool> stop{false};
        long long longestGap = 0;
        device = std::thread([&] {
            auto last = Clock::now();
            while (!stop) {
                Give('x');
                std::this_thread::sleep_for(10ms);
                longestGap = std::max(longestGap, MsSince(last));
                last = Clock::now();
            }
        });
        std::this_thread::sleep_for(50ms);

        const auto start = Clock::now();
        const unsigned thrownAway = DrainInput(port);
        const long long elapsed = MsSince(start);
        stop = true;
        device.join();
        if (longestGap >= 80)
            continue;

        EXPECT_GE(elapsed, 2000);
        EXPECT_LT(elapsed, 2000 + 102 + 2000);
        EXPECT_GT(thrownAway, 10u);
        EXPECT_LT(thrownAway, kDrainLimitBytes);
        return;
    }
    FAIL() << "the feeder never ran without a long pause";
}

TEST_F(HandPlayedLine, DrainEndsAfter64KiBThrownAway)
{
    std::atomic<bool> stop{false};
    const int master = pty.Master();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    device = std::thread([&] {
        const std::vector<char> chunk(4096, 'y');
        while (!stop) {
            if (write(master, chunk.data(), chunk.size()) <= 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    // Let the line's buffers fill, so the drain never waits for input.
    std::this_thread::sleep_for(200ms);

    const unsigned thrownAway = DrainInput(port);
    stop = true;
    device.join();

    EXPECT_EQ(thrownAway, kDrainLimitBytes);
}

TEST_F(HandPlayedLine, DrainOfAQuietLineTakesWhatWaitsAndEnds)
{
    pty.Send({'s', 't', 'a', 'l', 'e'});
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    EXPECT_EQ(DrainInput(port), 5u);
    EXPECT_GE(MsSince(start), 100) << "it ends on one read time-out of silence";
}

namespace {

// Where a byte that no step owes lands on the line, as a device a poll reply came late from
// would put it.
enum class Stray {
    None,
    BeforeCommand,  // waiting before "W" goes out
    BeforeEcho,     // arrives after "W", ahead of the echo, and is read as the echo
    InHeader,       // arrives with the echo, while the header goes out
    BetweenBlocks,  // arrives with the reply to block `at`, before the next block
    AheadOfReply,   // arrives after block `at`, ahead of its reply, and is read as the reply
};

struct StrayCase {
    const char* name;
    Stray stray;
    int at;        // the block the stray comes with
    int rejected;  // the block the device answers "B", -1 for none
    WriteOutcome outcome;
    int failedBlock;
    // The real reply came after the stray was read for it: on a line as quick as a
    // pseudo-terminal the next block may be out before it arrives, and it fails that one.
    bool orNext = false;
};

void PrintTo(const StrayCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr BYTE kLateFlags = 0x57;  // a flag reply that reads as "W"

const StrayCase kStrayCases[] = {
    {"CleanWrite", Stray::None, 0, -1, WriteOutcome::Completed, -1},
    {"BeforeCommandReject0", Stray::BeforeCommand, 0, 0, WriteOutcome::Rejected, 0},
    {"BeforeCommandReject239", Stray::BeforeCommand, 0, 239, WriteOutcome::Rejected, 239},
    {"BeforeCommandClean", Stray::BeforeCommand, 0, -1, WriteOutcome::Completed, -1},
    {"BeforeEchoReject0", Stray::BeforeEcho, 0, 0, WriteOutcome::Rejected, 0},
    {"BeforeEchoReject117", Stray::BeforeEcho, 0, 117, WriteOutcome::Rejected, 117},
    {"BeforeEchoReject239", Stray::BeforeEcho, 0, 239, WriteOutcome::Rejected, 239},
    {"InHeaderReject0", Stray::InHeader, 0, 0, WriteOutcome::Rejected, 0},
    {"InHeaderReject117", Stray::InHeader, 0, 117, WriteOutcome::Rejected, 117},
    {"InHeaderReject239", Stray::InHeader, 0, 239, WriteOutcome::Rejected, 239},
    {"InHeaderClean", Stray::InHeader, 0, -1, WriteOutcome::Completed, -1},
    {"BetweenBlocksReject117", Stray::BetweenBlocks, 116, 117, WriteOutcome::Rejected, 117},
    {"BetweenBlocksReject239", Stray::BetweenBlocks, 50, 239, WriteOutcome::Rejected, 239},
    {"BetweenBlocksReject239Right", Stray::BetweenBlocks, 238, 239, WriteOutcome::Rejected, 239},
    {"BetweenBlocksClean", Stray::BetweenBlocks, 60, -1, WriteOutcome::Completed, -1},
    // Read in place of a rejection, the stray is followed by the "B": the block still fails.
    {"AheadOfReplyReject0", Stray::AheadOfReply, 0, 0, WriteOutcome::Rejected, 0, true},
    {"AheadOfReplyReject117", Stray::AheadOfReply, 117, 117, WriteOutcome::Rejected, 117, true},
    {"AheadOfReplyReject239", Stray::AheadOfReply, 239, 239, WriteOutcome::Rejected, 239},
    // Ahead of an acceptance in the middle: the acceptance is what was owed, and the write goes on.
    {"AheadOfReplyClean", Stray::AheadOfReply, 100, -1, WriteOutcome::Completed, -1},
    // After the last block a reply left over means the replies were out of step: never success.
    {"AheadOfLastReply", Stray::AheadOfReply, 239, -1, WriteOutcome::Rejected, 239},
};

class StrayByteTest : public HandPlayedLine, public testing::WithParamInterface<StrayCase> {};

}  // namespace

// Mended: a byte that comes when no reply is owed is never taken as a reply, and a write whose
// replies came out of step is never reported complete.
TEST_P(StrayByteTest, NeverTakenForAReply)
{
    const StrayCase& c = GetParam();
    const std::vector<BYTE> blocks = Image();
    for (int k : {0, 117, 239})
        ASSERT_NE(
            BlockSum(std::span<const BYTE, kBlockSize>(&blocks[static_cast<std::size_t>(k) * kBlockSize], kBlockSize)),
            kBlockRejected);
    if (c.stray == Stray::BeforeCommand) {
        Give(kLateFlags);
        std::this_thread::sleep_for(20ms);
    }
    device = std::thread([this, &c] {
        // A stray and the reply next to it go out in one write: they reach the program's input
        // together, so where the stray lands does not depend on the pseudo-terminal's latency.
        if (Take(1) != std::vector<BYTE>{'W'})
            return;
        if (c.stray == Stray::BeforeEcho)
            pty.Send({kLateFlags, 'W'});
        else if (c.stray == Stray::InHeader)
            pty.Send({'W', kLateFlags});
        else
            Give('W');
        if (Take(kHeaderSize).size() != kHeaderSize)
            return;
        for (int block = 0; block < kBlockCount; ++block) {
            if (Take(kBlockSize + 1).size() != kBlockSize + 1)
                return;
            const BYTE reply = block == c.rejected ? kBlockRejected : BYTE{'O'};
            if (c.stray == Stray::AheadOfReply && block == c.at) {
                Give(kLateFlags);
                std::this_thread::sleep_for(20ms);  // the reply follows after the stray was read
            }
            if (c.stray == Stray::BetweenBlocks && block == c.at)
                pty.Send({reply, kLateFlags});
            else
                Give(reply);
            if (reply == kBlockRejected)
                return;
        }
    });
    const std::array<BYTE, kHeaderSize> header{};

    const WriteResult result =
        WriteImage(port, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks), nullptr);

    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == WriteOutcome::Rejected && c.orNext) {
        EXPECT_TRUE(result.block == c.failedBlock || result.block == c.failedBlock + 1) << result.block;
    } else if (c.outcome == WriteOutcome::Rejected) {
        EXPECT_EQ(result.block, c.failedBlock);
    }
}

INSTANTIATE_TEST_SUITE_P(device, StrayByteTest, testing::ValuesIn(kStrayCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Between the drain's reads the caller's callback runs, so a window stays painted while a line
// that never falls silent is drained; the 2 s bound holds all the same.
TEST_F(HandPlayedLine, DrainRunsTheCallbackBetweenReads)
{
    std::atomic<bool> stop{false};
    device = std::thread([&] {
        while (!stop) {
            Give('x');
            std::this_thread::sleep_for(20ms);
        }
    });
    std::this_thread::sleep_for(30ms);
    int calls = 0;
    unsigned thrownAway = 0;
    const auto start = Clock::now();
    thrownAway = DrainInput(port, [&] { ++calls; });
    const long long elapsed = MsSince(start);
    stop = true;
    device.join();

    EXPECT_EQ(static_cast<unsigned>(calls), thrownAway);
    EXPECT_GT(calls, 10);
    EXPECT_LT(elapsed, 2000 + 102 + 2000);
}
