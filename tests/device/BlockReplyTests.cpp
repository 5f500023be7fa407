// The write command tells an observer every block's sum and reply before judging it: what a
// journal of the write records.
#include "ModelPort.h"

#include "device/WriteCommand.h"

#include <vector>

// WriteImage reports each block to afterBlock with its index, sum and reply. The checks cover a
// clean write, a rejection and silence after the echo.
TEST(BlockReplies, EachBlockIsReportedWithItsSumAndReplyUpToTheEnd)
{
    ModelPort line;
    // A zero header; only the data blocks matter here.
    std::array<BYTE, kHeaderSize> header{};
    std::vector<BYTE> data(kBlockCount * kBlockSize);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i / kBlockSize);  // block k holds 128 bytes of k: its sum is k x 128

    // Clean gives one report per block, the last reply being 'O'. Rejecting block 5 gives six
    // reports ending in 'B'. Silence after the echo gives one report with no reply.
    const struct {
        qk6120::Faults faults;
        WriteOutcome outcome;
        std::size_t reports;
        std::optional<BYTE> lastReply;
    } cases[] = {
        {{}, WriteOutcome::Completed, kBlockCount, BYTE{'O'}},
        {[] {
             qk6120::Faults f;
             f.rejectBlock = 5;
             return f;
         }(),
         WriteOutcome::Rejected, 6, BYTE{'B'}},
        {[] {
             qk6120::Faults f;
             f.silentAfterEcho = true;
             return f;
         }(),
         WriteOutcome::Rejected, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        line.model.SetFaults(c.faults);
        std::vector<BlockReply> reports;
        WriteEvents events;
        events.afterBlock = [&](const BlockReply& reply) { reports.push_back(reply); };
        const WriteResult result = WriteImage(
            line.port, header, std::span<const BYTE, kBlockCount * kBlockSize>(data.data(), data.size()), events);
        EXPECT_EQ(result.outcome, c.outcome);
        ASSERT_EQ(reports.size(), c.reports);
        for (std::size_t k = 0; k < reports.size(); ++k) {
            EXPECT_EQ(reports[k].block, static_cast<int>(k));
            // Block k sums to k × 128 mod 256, so even blocks give 0 and odd blocks 128; for k =
            // 3, 384 becomes 128.
            EXPECT_EQ(reports[k].sum, static_cast<BYTE>(k * kBlockSize));
        }
        EXPECT_EQ(reports.back().reply, c.lastReply);
        // Leftover input from this case is drained so the next case starts on a quiet line.
        DrainInput(line.port);
    }
}
