#include "WriteCommand.h"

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

}  // namespace

BYTE BlockSum(std::span<const BYTE, kBlockSize> block)
{
    BYTE sum = 0;
    for (BYTE b : block)
        sum = static_cast<BYTE>(sum + b);
    return sum;
}

unsigned DrainInput(HANDLE port)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    unsigned thrownAway = 0;
    BYTE discard;
    while (thrownAway < kDrainLimitBytes && Clock::now() < deadline && ReadByte(port, discard))
        ++thrownAway;
    return thrownAway;
}

WriteResult WriteImage(HANDLE port, std::span<const BYTE, kHeaderSize> header,
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks,
                       const std::function<void(int)>& beforeBlock,
                       const std::function<void(const BlockReply&)>& afterBlock)
{
    Send(port, &kWriteCommand, 1);
    BYTE cell = 0;
    ReadByte(port, cell);
    if (cell != kWriteCommand)
        return {WriteOutcome::NoAnswer};

    Send(port, header.data(), kHeaderSize);
    for (int i = 0; i < kBlockCount; ++i) {
        if (beforeBlock)
            beforeBlock(i);
        const auto block = blocks.subspan(static_cast<std::size_t>(i) * kBlockSize).first<kBlockSize>();
        const BYTE sum = BlockSum(block);
        Send(port, block.data(), kBlockSize);
        Send(port, &sum, 1);
        // A reply that never came is not judged on a byte left from an earlier block.
        BYTE reply = 0;
        const bool answered = ReadBlockReply(port, reply);
        if (afterBlock)
            afterBlock({i, sum, answered ? std::optional<BYTE>(reply) : std::nullopt});
        if (!answered || (reply == kBlockRejected && sum != kBlockRejected))
            return {WriteOutcome::Rejected, i};
    }
    return {WriteOutcome::Completed};
}
