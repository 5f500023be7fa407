// Every call on a handle that is not an open port fails at once and touches nothing.
#include "CommTestSupport.h"
#include "Pty.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// A byte value that marks buffer slots no call has written to.
constexpr BYTE kSentinel = 0xA5;

TEST(CommInvalidHandle, EveryCallFailsAtOnceAndMovesNothing)
{
    Pty pty;
    ASSERT_TRUE(pty.IsOpen());
    // A handle that was valid once: it is opened, set up and closed before use.
    const HANDLE closed = OpenAsProgram(pty.SlavePath());
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ConfigureAsProgram(closed));  // 100 ms reads: a call that waited would show
    ASSERT_TRUE(CloseHandle(closed));
    // The address of a local int stands in for a handle that was never a port.
    int notAPort = 0;

    const std::pair<const char*, HANDLE> cases[] = {
        {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE},
        {"nullptr", nullptr},
        {"a closed handle", closed},
        {"a pointer that never was a port", &notAPort},
    };
    // Bytes are waiting on the line, so any read that reached the port would have something to
    // take.
    ASSERT_TRUE(pty.Send({1, 2, 3, 4}));  // something to read, were the handle honoured
    for (const auto& [what, handle] : cases) {
        SCOPED_TRACE(what);
        const Stopwatch watch;
        std::array<BYTE, 8> buffer{};
        buffer.fill(kSentinel);
        // 77 shows that the count is reset to 0 even when a call fails.
        DWORD count = 77;
        EXPECT_FALSE(ReadFile(handle, buffer.data(), 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        count = 77;
        EXPECT_FALSE(WriteFile(handle, buffer.data(), 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(FlushFileBuffers(handle));
        for (const BYTE b : buffer)
            EXPECT_EQ(b, kSentinel);

        // Filled with 1 through 5 so any overwrite shows. The third field,
        // ReadTotalTimeoutConstant, must still be 3.
        COMMTIMEOUTS timeouts{1, 2, 3, 4, 5};
        EXPECT_FALSE(GetCommTimeouts(handle, &timeouts));
        EXPECT_FALSE(SetCommTimeouts(handle, &timeouts));
        EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 3u);
        // Only BaudRate is set. A failing GetCommState must leave it at 1234.
        DCB dcb;
        dcb.BaudRate = 1234;
        EXPECT_FALSE(GetCommState(handle, &dcb));
        EXPECT_FALSE(SetCommState(handle, &dcb));
        EXPECT_EQ(dcb.BaudRate, 1234u);
        // Closing fails as well, including for the handle that is already closed.
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_LT(watch.ElapsedMs(), 100) << "nothing may wait on a handle that is not a port";
    }
    // Nothing sent through any of these handles may reach the pty's master side.
    EXPECT_EQ(pty.Receive(4, 100), std::vector<BYTE>{}) << "no write may have reached the line";
}

}  // namespace
