// How long a transfer may wait, from the time-out record.
#include "platform/comm/CommIo.h"

#include <gtest/gtest.h>

namespace {

// This is the all-ones DWORD that the time-out fields treat specially.
constexpr DWORD kMax = 0xFFFFFFFF;

struct ReadCase {
    const char* what;
    COMMTIMEOUTS timeouts;
    DWORD count;
    bool limited;
    std::uint64_t totalMs;
    std::uint64_t intervalMs;
    bool anyByte;
};

TEST(CommTimeouts, PlansReads)
{
    // Total equals constant plus multiplier times count: 100 + 2×4 = 108. All zeros means no
    // limit. A MAXDWORD interval with no multiplier or constant returns what is there at once;
    // with a MAXDWORD multiplier it waits for the first byte or the constant. Here kMax×2 + kMax
    // must give 3×kMax in 64 bits.
    const ReadCase cases[] = {
        {"the program's 1-byte read", {0, 2, 100, 0, 1000}, 1, true, 102, 0, false},
        {"the program's 4-byte read", {0, 2, 100, 0, 1000}, 4, true, 108, 0, false},
        {"the program's 16-byte read", {0, 2, 100, 0, 1000}, 16, true, 132, 0, false},
        {"no time-outs: wait for all bytes", {0, 0, 0, 0, 0}, 8, false, 0, 0, false},
        {"multiplier only", {0, 10, 0, 0, 0}, 3, true, 30, 0, false},
        {"interval limit between bytes", {20, 0, 500, 0, 0}, 8, true, 500, 20, false},
        {"interval limit only", {20, 0, 0, 0, 0}, 8, false, 0, 20, false},
        {"MAXDWORD interval: what is there, at once", {kMax, 0, 0, 0, 0}, 8, true, 0, 0, false},
        {"MAXDWORD interval and multiplier: first byte or constant", {kMax, kMax, 50, 0, 0}, 8, true, 50, 0, true},
        {"huge multiplier does not wrap", {0, kMax, kMax, 0, 0}, 2, true, 3ull * kMax, 0, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const comm::ReadPlan plan = comm::PlanRead(c.timeouts, c.count);
        EXPECT_EQ(plan.m_limited, c.limited);
        // The total is only compared when the plan is limited, since it has no meaning otherwise.
        if (c.limited) {
            EXPECT_EQ(plan.m_totalMs, c.totalMs);
        }
        EXPECT_EQ(plan.m_intervalMs, c.intervalMs);
        EXPECT_EQ(plan.m_anyByte, c.anyByte);
    }
}

TEST(CommTimeouts, LimitsWrites)
{
    struct WriteCase {
        COMMTIMEOUTS timeouts;
        DWORD count;
        std::optional<std::uint64_t> limit;
    };
    // The limit equals constant plus write multiplier times count, so 100 + 5×10 = 150. A zero
    // write constant and multiplier give no limit, even with read fields set. And kMax×4 + kMax
    // must stay 5×kMax without wrapping.
    const WriteCase cases[] = {
        {{0, 2, 100, 0, 1000}, 128, 1000},      {{0, 2, 100, 0, 1000}, 1, 1000},
        {{0, 0, 0, 5, 100}, 10, 150},           {{0, 0, 0, 5, 0}, 10, 50},
        {{0, 2, 100, 0, 0}, 128, std::nullopt}, {{0, 0, 0, kMax, kMax}, 4, 5ull * kMax},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " constant " << c.timeouts.WriteTotalTimeoutConstant);
        EXPECT_EQ(comm::WriteLimitMs(c.timeouts, c.count), c.limit);
    }
}

}  // namespace
