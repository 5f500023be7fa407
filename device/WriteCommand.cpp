#include "WriteCommand.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void Send(HANDLE port, const void* bytes, DWORD count)
{
    DWORD written = 0;
    WriteFile(port, bytes, count, &written, nullptr);
}

bool ReadByte(HANDLE port, BYTE& cell)
{
    DWORD got = 0;
    ReadFile(port, &cell, 1, &got, nullptr);
    return got == 1;
}

// One reply byte within kBlockReplyLimitMs; false when none came. A read that fails outright
// (no port, or the line hung up) ends the wait: no reply can come on such a line.
bool ReadBlockReply(HANDLE port, BYTE& reply)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBlockReplyLimitMs);
    do {
        DWORD got = 0;
        const BOOL lineAlive = ReadFile(port, &reply, 1, &got, nullptr);
        if (got == 1)
            return true;
        if (!lineAlive)
            return false;
    } while (Clock::now() < deadline);
    return false;
}

bool Rejects(BYTE reply, BYTE sum)
{
    return reply == kBlockRejected && sum != kBlockRejected;
}

// Throws away what is waiting; true when a rejection of a block with this sum was among it.
bool ThrowAwayWaiting(HANDLE port, BYTE sumBefore)
{
    bool rejection = false;
    BYTE waiting[256];
    // Bounded, so that a line that never falls silent cannot keep the writer here.
    for (int round = 0; round < 16; ++round) {
        const DWORD got = TakeWaiting(port, waiting, sizeof waiting);
        rejection = rejection || std::any_of(waiting, waiting + got, [&](BYTE b) { return Rejects(b, sumBefore); });
        if (got < sizeof waiting)
            break;
    }
    return rejection;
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
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks,
                       const std::function<void(int)>& beforeBlock,
                       const std::function<void(const BlockReply&)>& afterBlock)
{
    PurgeComm(port, PURGE_RXCLEAR);
    Send(port, &kWriteCommand, 1);
    BYTE cell = 0;
    ReadByte(port, cell);
    if (cell != kWriteCommand)
        return {WriteOutcome::NoAnswer};

    Send(port, header.data(), kHeaderSize);
    BYTE sum = 0;
    Clock::time_point blockSent{};
    for (int i = 0; i < kBlockCount; ++i) {
        if (beforeBlock)
            beforeBlock(i);
        if (ThrowAwayWaiting(port, sum) && i > 0)
            return {WriteOutcome::Rejected, i - 1};
        const auto block = blocks.subspan(static_cast<std::size_t>(i) * kBlockSize).first<kBlockSize>();
        sum = BlockSum(block);
        blockSent = Clock::now();
        Send(port, block.data(), kBlockSize);
        Send(port, &sum, 1);
        // A reply that never came is not judged on a byte left from an earlier block.
        BYTE reply = 0;
        const bool answered = ReadBlockReply(port, reply);
        if (afterBlock)
            afterBlock({i, sum, answered ? std::optional<BYTE>(reply) : std::nullopt});
        if (!answered || Rejects(reply, sum))
            return {WriteOutcome::Rejected, i};
    }

    // Where the line is quicker than the device (a pseudo-terminal), the block may still have been
    // crossing it when a stray byte was taken for its reply; the quiet check starts no earlier than
    // the block could have reached the device, so the real reply falls inside it.
    const auto blockCrossed = blockSent + LineTime(kBlockSize + 1);
    const auto quietUntil = std::max(Clock::now(), blockCrossed) + kQuietCheck;
    BYTE late = 0;
    if (ReadUntil(port, &late, 1, quietUntil) != 0)
        return {WriteOutcome::Rejected, kBlockCount - 1};
    return {WriteOutcome::Completed};
}
