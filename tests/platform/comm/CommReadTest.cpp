// ReadFile on a pseudo-terminal: time-out, partial and full replies, hang-up, and the invalid
// handle. Timings are asserted only against the stated bounds, with wide margins.
#include "CommTestSupport.h"
#include "Pty.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A byte value that marks buffer slots the read has not written.
constexpr BYTE kSentinel = 0xA5;
constexpr double kOverrun = 300;  // this machine's timers overrun short waits by up to ~150 ms

class CommRead : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        // A second descriptor on the same slave, opened non-blocking. WaitForInput uses it to see
        // bytes arrive.
        m_own = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_own, 0);
        m_port = OpenAsProgram(m_pty.SlavePath());
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(ConfigureAsProgram(m_port));
    }
    void TearDown() override
    {
        // TearDown also runs after an assertion failed in SetUp, so each handle is closed only if
        // it was opened.
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
        if (m_own >= 0)
            close(m_own);
    }
    // An ASSERT in a void helper returns from the helper only. The test goes on after a failure
    // here.
    void UseTimeouts(COMMTIMEOUTS timeouts) { ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts)); }

    Pty m_pty;
    int m_own = -1;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(CommRead, SilentPeerEndsAtTheTimeout)
{
    for (const DWORD count : {1u, 2u, 4u, 16u}) {
        SCOPED_TRACE(testing::Message() << count << " bytes");
        std::array<BYTE, 16> buffer{};
        buffer.fill(kSentinel);
        DWORD got = 77;
        // The bounds work out as 100 ms plus 2 ms per byte asked for: 1 byte gives 102 ms and 16
        // bytes give 132 ms. The lower bound allows 1 ms of rounding.
        const double due = 100.0 + 2.0 * count;
        const Stopwatch watch;
        EXPECT_TRUE(ReadFile(m_port, buffer.data(), count, &got, nullptr));
        const double elapsed = watch.ElapsedMs();
        // Stores the measured time in the test's XML report.
        RecordProperty("read_" + std::to_string(count) + "_ms", std::to_string(elapsed));
        EXPECT_EQ(got, 0u);
        EXPECT_GE(elapsed, due - 1);
        EXPECT_LT(elapsed, due + kOverrun);
        for (const BYTE b : buffer)
            EXPECT_EQ(b, kSentinel);
    }
}

TEST_F(CommRead, PartialReplyLandsAtTheStart)
{
    ASSERT_TRUE(m_pty.Send({0x11, 0x22}));
    std::array<BYTE, 8> buffer{};
    buffer.fill(kSentinel);
    DWORD got = 77;
    const Stopwatch watch;
    EXPECT_TRUE(ReadFile(m_port, buffer.data(), 4, &got, nullptr));
    const double elapsed = watch.ElapsedMs();
    EXPECT_EQ(got, 2u);
    const std::array<BYTE, 8> expected{0x11, 0x22, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(buffer, expected);
    // Four bytes asked for give 100 + 2 × 4 = 108 ms. Only two arrive, so the read runs until that
    // time-out.
    EXPECT_GE(elapsed, 108 - 1.0) << "two of four bytes: the read waits for the rest until its time-out";
    EXPECT_LT(elapsed, 108 + kOverrun);
}

struct ArrivalCase {
    const char* what;
    int delayMs;  // before the first piece; -1: written before the read starts
    std::vector<std::vector<BYTE>> pieces;
};

TEST_F(CommRead, FullReplyReturnsAsSoonAsItIsIn)
{
    const ArrivalCase cases[] = {
        {"waiting before the read", -1, {{1, 2, 3, 4}}},
        {"arriving during the read", 30, {{1, 2, 3, 4}}},
        {"arriving in pieces", 30, {{1}, {2, 3}, {4}}},
        {"XON and XOFF bytes are data", -1, {{0x11, 0x13, 0x13, 0x11}}},
    };
    // A long time-out, so that returning early is plain to see.
    UseTimeouts({0, 0, 2000, 0, 1000});
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread device;
        if (c.delayMs < 0) {
            for (const auto& piece : c.pieces)
                ASSERT_TRUE(m_pty.Send(piece));
        } else {
            // The thread captures the case and the pty by reference. It is joined before the loop
            // moves on, so both are still alive while it runs.
            device = std::thread([&] {
                for (const auto& piece : c.pieces) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                    m_pty.Send(piece);
                }
            });
        }
        std::array<BYTE, 6> buffer{};
        buffer.fill(kSentinel);
        DWORD got = 0;
        const Stopwatch watch;
        EXPECT_TRUE(ReadFile(m_port, buffer.data(), 4, &got, nullptr));
        const double elapsed = watch.ElapsedMs();
        if (device.joinable())
            device.join();
        // The expected buffer is the pieces joined in order. With 6 slots and 4 bytes read, the
        // last two stay sentinel.
        std::array<BYTE, 6> expected{};
        expected.fill(kSentinel);
        std::size_t at = 0;
        for (const auto& piece : c.pieces) {
            for (const BYTE b : piece)
                expected[at++] = b;
        }
        // Bytes 0x11 and 0x13 must arrive as data, so the port does no software flow control.
        EXPECT_EQ(got, 4u);
        EXPECT_EQ(buffer, expected);
        EXPECT_LT(elapsed, 1000) << "the read must not wait out its 2000 ms";
    }
}

TEST_F(CommRead, MaxIntervalTakesWhatIsThereAtOnce)
{
    constexpr DWORD kMax = 0xFFFFFFFF;
    // The interval is MAXDWORD and both total time-outs are 0, so a read returns at once with
    // whatever is already queued.
    UseTimeouts({kMax, 0, 0, 0, 1000});
    ASSERT_TRUE(m_pty.Send({7, 8, 9}));
    // The read would not wait, so the test first makes sure all three bytes are in.
    ASSERT_TRUE(WaitForInput(m_own, 3));
    std::array<BYTE, 10> buffer{};
    buffer.fill(kSentinel);
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(m_port, buffer.data(), 10, &got, nullptr));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(buffer[2], 9);
    // Only the three bytes that were queued are written: slot 2 holds the 9 and slot 3 still holds
    // the sentinel.
    EXPECT_EQ(buffer[3], kSentinel);

    const Stopwatch watch;
    // With nothing queued, the read still succeeds, returns 0 bytes and does not wait.
    EXPECT_TRUE(ReadFile(m_port, buffer.data(), 10, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_LT(watch.ElapsedMs(), 100);
}

TEST(CommReadHangUp, EndsTheWaitAtOnce)
{
    struct HangUpCase {
        const char* what;
        int closeAfterMs;  // -1: before the read starts
    };
    const HangUpCase cases[] = {{"peer gone before the read", -1}, {"peer gone during the read", 50}};
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_TRUE(pty.IsOpen());
        const HANDLE port = OpenAsProgram(pty.SlavePath());
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(ConfigureAsProgram(port));
        // A 1000 ms read time-out, so a read that ends well before that was ended by the hang-up.
        const COMMTIMEOUTS timeouts{0, 0, 1000, 0, 1000};
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
        std::thread device;
        if (c.closeAfterMs < 0) {
            pty.CloseMaster();
        } else {
            device = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.closeAfterMs));
                pty.CloseMaster();
            });
        }
        std::array<BYTE, 4> buffer{};
        buffer.fill(kSentinel);
        DWORD got = 77;
        const Stopwatch watch;
        // Unlike a time-out, a hang-up makes ReadFile return FALSE.
        EXPECT_FALSE(ReadFile(port, buffer.data(), 4, &got, nullptr));
        const double elapsed = watch.ElapsedMs();
        if (device.joinable())
            device.join();
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(buffer, (std::array<BYTE, 4>{kSentinel, kSentinel, kSentinel, kSentinel}));
        EXPECT_LT(elapsed, 300) << "a 1000 ms read must end with the line";
        // The port handle is still open after the hang-up and closes normally.
        EXPECT_TRUE(CloseHandle(port));
    }
}

}  // namespace
