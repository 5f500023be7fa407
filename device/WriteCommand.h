// The write command: a firmware image carried into the device. "W" and its echo, the 256-byte
// header, then 240 blocks of 128 bytes, each followed by its 8-bit sum and answered by one byte.
#pragma once

#include "LineReads.h"
#include "TimedLine.h"

#include "platform/comm/Comm.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>

inline constexpr BYTE kWriteCommand = 'W';
inline constexpr BYTE kBlockRejected = 'B';
inline constexpr int kHeaderSize = 256;
inline constexpr int kBlockSize = 128;
inline constexpr int kBlockCount = 240;
inline constexpr int kImageBufferSize = 32768;  // what the writer reads of a COD image after its header

// A block's reply must come within this of when it can first have come: a slow device or an
// adapter's latency is served, a silent device fails at that block.
inline constexpr std::chrono::milliseconds kBlockReplyLimit{1000};
// The echo of "W" gets the port's one-byte read time-out.
inline constexpr std::chrono::milliseconds kEchoLimit{102};
// After the last reply, the line must stay quiet this long past the moment that reply could first
// have come, or past when it was read if later: one read time-out, in which a reply still on its
// way after a stray byte was taken in its place would arrive.
inline constexpr std::chrono::milliseconds kQuietAfterLast{102};
// The drain before the command ends after this much continuous input, or this much thrown away.
inline constexpr unsigned kDrainLimitMs = 2000;
inline constexpr unsigned kDrainLimitBytes = 65536;

enum class WriteOutcome {
    NoAnswer,     // no echo, or another byte: only "W" went out
    Rejected,     // the device rejected (or never answered) block `block`, or the line was lost there
    Unmatched,    // a byte came where no reply could be: the replies cannot be matched to the blocks
    Interrupted,  // the caller asked to stop; blocks 0 to block - 1 went through
    Completed,    // all 240 blocks were accepted
};

struct WriteResult {
    WriteOutcome outcome;
    int block = -1;  // the block that failed (Rejected, Unmatched) or was not sent (Interrupted)
    std::optional<BYTE> stray = std::nullopt;  // the byte that made the write Unmatched
};

// What came back for one block: its sum as sent, and the reply byte (nothing when none came).
struct BlockReply {
    int block;
    BYTE sum;
    std::optional<BYTE> reply;
};

// A byte that came where no reply could be: before the reply to `block` could have reached the
// program, or after the reply owed for it had already come (block is 0 for the handshake's
// stretch, 239 after the last block).
struct StrayByte {
    int block;
    BYTE byte;
};

// What the write tells its caller on the way, each optional.
struct WriteEvents {
    std::function<void(int)> beforeBlock;               // block i is about to go out
    std::function<void(const BlockReply&)> afterBlock;  // a block's reply, before it is judged
    std::function<void(const StrayByte&)> stray;        // a byte that ended the write as Unmatched
    std::function<bool()> stopRequested;                // asked before each block; true ends the write
};

BYTE BlockSum(std::span<const BYTE, kBlockSize> block);

// Reads and throws away what waits in the port, until a one-byte read brings nothing (or a
// limit above is reached); returns the bytes thrown away. betweenReads runs after each read, so
// the caller can keep its window painted while a line that never falls silent is drained.
unsigned DrainInput(HANDLE port, const std::function<void()>& betweenReads = {});

// Sends "W" and, on its echo, the header and the blocks. Only "B" rejects a block, and not for a
// block whose own sum is 0x42.
//
// The device owes one echo, then one reply per block, and nothing else. Each reply is judged
// against the line's own timing (see TimedLine.h): a byte read before the request it would answer
// can have crossed the line, a byte waiting when the next block is about to go out, and a byte
// that arrives within kQuietAfterLast after the last reply are stray, and the write ends Unmatched
// at the block where it was seen. So a write whose replies fell out of step never completes.
WriteResult WriteImage(HANDLE port, std::span<const BYTE, kHeaderSize> header,
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks, const WriteEvents& events = {});
