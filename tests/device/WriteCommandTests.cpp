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
    const WriteResult result = WriteImage(INVALID_HANDLE_VALUE, header, std::span<const BYTE, kBlockCount * kBlockSize>(blocks),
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
