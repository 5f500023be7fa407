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

    // As a device at the end of a 9600-baud line: n bytes have arrived only once they crossed it
    // after the ones before, and a reply is there one byte time after what it answers, plus delay.
    std::vector<BYTE> TakePaced(std::size_t n)
    {
        std::vector<BYTE> bytes = Take(n);
        m_crossed = std::max(m_crossed, Clock::now()) + LineTime(static_cast<unsigned>(bytes.size()));
        return bytes;
    }
    void Answer(BYTE byte, std::chrono::milliseconds delay = 0ms)
    {
        std::this_thread::sleep_until(m_crossed + kByteTime + delay);
        Give(byte);
        m_crossed = std::max(m_crossed, Clock::now());
    }

    // On a thread of its own: echoes "W", takes the header, and answers one block after another
    // with `replies`, each `delay` later than the line allows.
    void PlayWrite(std::vector<BYTE> replies, std::chrono::milliseconds delay = 0ms)
    {
        device = std::thread([this, replies, delay] {
            if (TakePaced(1) != std::vector<BYTE>{'W'})
                return;
            Answer('W');
            if (TakePaced(kHeaderSize).size() != kHeaderSize)
                return;
            for (BYTE reply : replies) {
                if (TakePaced(kBlockSize + 1).size() != kBlockSize + 1)
                    return;
                Answer(reply, delay);
            }
        });
    }

    Pty pty;
    HANDLE port = INVALID_HANDLE_VALUE;
    std::thread device;

private:
    Clock::time_point m_crossed{};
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

// A slow device still has each reply judged for its own block: a "B" that comes 400 ms later
// than the line allows rejects block 2, not block 3. A byte left waiting before the command is
// no reply to anything: it is thrown away before "W" goes out.
TEST_F(HandPlayedLine, LateRepliesAreJudgedForTheirOwnBlock)
{
    const std::vector<BYTE> blocks = Image();
    ASSERT_NE(BlockSum(std::span<const BYTE, kBlockSize>(&blocks[2 * kBlockSize], kBlockSize)), kBlockRejected);
    Give('l');
    std::this_thread::sleep_for(20ms);
    PlayWrite({'O', 'O', 'B'}, 400ms);
    const std::array<BYTE, kHeaderSize> header{};
    std::vector<int> announced;
    WriteEvents events;
    events.beforeBlock = [&](int block) { announced.push_back(block); };

    const WriteResult result =
        WriteImage(port, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks), events);

    EXPECT_EQ(result.outcome, WriteOutcome::Rejected);
    EXPECT_EQ(result.block, 2);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2}));
}

// A device quicker than the line (here: one that answers the moment the block's bytes are
// handed over) gives replies that cannot be replies: the write never goes on on them.
TEST_F(HandPlayedLine, ReplyBeforeItsBlockCanHaveCrossedIsStray)
{
    const std::vector<BYTE> blocks = Image();
    device = std::thread([this] {
        if (TakePaced(1) != std::vector<BYTE>{'W'})
            return;
        Answer('W');
        if (Take(kHeaderSize + kBlockSize + 1).size() != kHeaderSize + kBlockSize + 1)
            return;
        Give('O');  // block 0 is still some 440 ms from the device
    });
    const std::array<BYTE, kHeaderSize> header{};
    std::vector<StrayByte> strays;
    std::vector<BlockReply> replies;
    WriteEvents events;
    events.stray = [&](const StrayByte& stray) { strays.push_back(stray); };
    events.afterBlock = [&](const BlockReply& reply) { replies.push_back(reply); };

    const WriteResult result =
        WriteImage(port, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks), events);

    EXPECT_EQ(result.outcome, WriteOutcome::Unmatched);
    EXPECT_EQ(result.block, 0);
    EXPECT_EQ(result.stray, BYTE{'O'});
    ASSERT_EQ(strays.size(), 1u);
    EXPECT_EQ(strays[0].block, 0);
    EXPECT_EQ(strays[0].byte, 'O');
    EXPECT_TRUE(replies.empty()) << "a stray byte is never reported as a block's reply";
}

// Asked to stop, the write sends no further block; the blocks before went through in full.
TEST_F(HandPlayedLine, StopRequestEndsTheWriteBetweenBlocks)
{
    const std::vector<BYTE> blocks = Image();
    PlayWrite({'O', 'O', 'O'});
    const std::array<BYTE, kHeaderSize> header{};
    int answered = 0;
    WriteEvents events;
    events.afterBlock = [&](const BlockReply&) { ++answered; };
    events.stopRequested = [&] { return answered == 3; };

    const WriteResult result =
        WriteImage(port, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks), events);

    EXPECT_EQ(result.outcome, WriteOutcome::Interrupted);
    EXPECT_EQ(result.block, 3);
    device.join();
    EXPECT_TRUE(pty.Receive(1, 300).empty()) << "block 3 went out";
}

TEST(WriteWithoutPort, EndsAtTheHandshake)
{
    const std::vector<BYTE> blocks = Image();
    const std::array<BYTE, kHeaderSize> header{};
    int announced = 0;
    WriteEvents events;
    events.beforeBlock = [&](int) { ++announced; };
    const WriteResult result =
        WriteImage(INVALID_HANDLE_VALUE, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks), events);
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
