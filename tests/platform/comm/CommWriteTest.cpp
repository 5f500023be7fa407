// WriteFile and FlushFileBuffers on a pseudo-terminal: a block through a draining peer, a
// stalled peer bounded by the write time-out, a peer that hung up.
#include "CommTestSupport.h"
#include "Pty.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Far more than a pty buffers (about 14 KiB here), so the write meets a full queue.
constexpr DWORD kBlock = 64 * 1024;

std::vector<BYTE> Pattern(std::size_t size)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    return bytes;
}

class CommWrite : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        m_port = OpenAsProgram(m_pty.SlavePath());
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(ConfigureAsProgram(m_port));
    }
    void TearDown() override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
    }

    Pty m_pty;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(CommWrite, BlockReachesADrainingPeer)
{
    const std::vector<BYTE> block = Pattern(kBlock);
    std::vector<BYTE> received;
    std::thread device([&] { received = m_pty.Receive(kBlock, 2000); });
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(m_port, block.data(), kBlock, &written, nullptr));
    EXPECT_EQ(written, kBlock);
    EXPECT_TRUE(FlushFileBuffers(m_port));
    device.join();
    EXPECT_EQ(received, block);
}

TEST_F(CommWrite, StalledPeerEndsAtTheWriteTimeout)
{
    const COMMTIMEOUTS timeouts{0, 2, 100, 0, 200};
    ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    const std::vector<BYTE> block = Pattern(kBlock);
    DWORD written = 0;
    const Stopwatch watch;
    EXPECT_FALSE(WriteFile(m_port, block.data(), kBlock, &written, nullptr));
    const double elapsed = watch.ElapsedMs();
    RecordProperty("stalled_write_ms", std::to_string(elapsed));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, kBlock);
    EXPECT_GE(elapsed, 200 - 1.0);
    EXPECT_LT(elapsed, 200 + 400.0);
    // The count is what really went: the peer reads exactly that much, in order.
    const std::vector<BYTE> received = m_pty.Receive(kBlock, 200);
    EXPECT_EQ(received, std::vector<BYTE>(block.begin(), block.begin() + written));
}

TEST_F(CommWrite, HungUpPeerFailsAtOnce)
{
    m_pty.CloseMaster();
    const std::vector<BYTE> block = Pattern(128);
    DWORD written = 77;
    const Stopwatch watch;
    EXPECT_FALSE(WriteFile(m_port, block.data(), 128, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(FlushFileBuffers(m_port));
    EXPECT_LT(watch.ElapsedMs(), 300) << "the 1000 ms write time-out is not waited out";
}

// A pty passes written bytes straight into its master's input, so its output queue is empty at
// once even when nobody reads: the flush returns without waiting, well inside the bound.
TEST_F(CommWrite, FlushReturnsOnceTheQueueIsEmpty)
{
    const std::vector<BYTE> block = Pattern(1000);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(m_port, block.data(), 1000, &written, nullptr));
    const Stopwatch watch;
    EXPECT_TRUE(FlushFileBuffers(m_port));
    EXPECT_LT(watch.ElapsedMs(), 1000 + 300.0);
    EXPECT_EQ(m_pty.Receive(1000, 200), block);
}

}  // namespace
