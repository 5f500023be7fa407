#include "WriteCommand.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool ReadByte(HANDLE port, BYTE& cell)
{
    DWORD got = 0;
    ReadFile(port, &cell, 1, &got, nullptr);
    return got == 1;
}

bool Rejects(BYTE reply, BYTE sum)
{
    return reply == kBlockRejected && sum != kBlockRejected;
}

WriteResult Unmatched(const WriteEvents& events, int block, BYTE byte)
{
    if (events.stray)
        events.stray({block, byte});
    return {WriteOutcome::Unmatched, block, byte};
}

}  // namespace

BYTE BlockSum(std::span<const BYTE, kBlockSize> block)
{
    BYTE sum = 0;
    for (BYTE b : block)
        sum = static_cast<BYTE>(sum + b);
    return sum;
}

unsigned DrainInput(HANDLE port, const std::function<void()>& betweenReads)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    unsigned thrownAway = 0;
    BYTE discard;
    while (thrownAway < kDrainLimitBytes && Clock::now() < deadline && ReadByte(port, discard)) {
        ++thrownAway;
        if (betweenReads)
            betweenReads();
    }
    return thrownAway;
}

WriteResult WriteImage(HANDLE port, std::span<const BYTE, kHeaderSize> header,
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks, const WriteEvents& events)
{
    PurgeComm(port, PURGE_RXCLEAR);
    LineClock line;
    const Clock::time_point echoDue = line.Send(port, &kWriteCommand, 1) + kByteTime;
    const TimedByte echo = ReadByteUntil(port, std::max(Clock::now(), echoDue) + kEchoLimit);
    if (echo.read != ByteRead::Arrived || echo.byte != kWriteCommand)
        return {WriteOutcome::NoAnswer};
    if (echo.takenAt < echoDue)
        return Unmatched(events, 0, echo.byte);

    line.Send(port, header.data(), kHeaderSize);
    Clock::time_point replyDue{};
    Clock::time_point replyTaken{};
    for (int i = 0; i < kBlockCount; ++i) {
        if (events.stopRequested && events.stopRequested())
            return {WriteOutcome::Interrupted, i};
        if (events.beforeBlock)
            events.beforeBlock(i);
        // Every reply owed so far has come: whatever waits now was owed by nothing.
        if (BYTE waiting = 0; TakeWaiting(port, &waiting, 1) == 1)
            return Unmatched(events, i, waiting);

        const auto block = blocks.subspan(static_cast<std::size_t>(i) * kBlockSize).first<kBlockSize>();
        const BYTE sum = BlockSum(block);
        line.Send(port, block.data(), kBlockSize);
        replyDue = line.Send(port, &sum, 1) + kByteTime;
        const TimedByte reply = ReadByteUntil(port, std::max(Clock::now(), replyDue) + kBlockReplyLimit);
        if (reply.read == ByteRead::Arrived && reply.takenAt < replyDue)
            return Unmatched(events, i, reply.byte);
        const bool answered = reply.read == ByteRead::Arrived;
        if (events.afterBlock)
            events.afterBlock({i, sum, answered ? std::optional<BYTE>(reply.byte) : std::nullopt});
        // A reply that never came is not judged on a byte left from an earlier block.
        if (!answered || Rejects(reply.byte, sum))
            return {WriteOutcome::Rejected, i};
        replyTaken = reply.takenAt;
    }

    const TimedByte late = ReadByteUntil(port, std::max(replyDue, replyTaken) + kQuietAfterLast);
    if (late.read == ByteRead::Arrived)
        return Unmatched(events, kBlockCount - 1, late.byte);
    return {WriteOutcome::Completed};
}
