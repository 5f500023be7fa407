// The write command: a firmware image carried into the device. "W" and its echo, the 256-byte
// header, then 240 blocks of 128 bytes, each followed by its 8-bit sum and answered by one byte.
#pragma once

#include "LineReads.h"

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

// A block's reply must come within this, however many reads it takes: a slow device is served,
// a silent one fails at that block.
inline constexpr unsigned kBlockReplyLimitMs = 1000;
// The drain before the command ends after this much continuous input, or this much thrown away.
inline constexpr unsigned kDrainLimitMs = 2000;
inline constexpr unsigned kDrainLimitBytes = 65536;
// After the last reply the line must stay quiet this long (5 ms of turnaround and four byte times
// at 9600 8N2): a byte there is a reply that came late, so the replies were out of step.
inline constexpr std::chrono::microseconds kQuietCheck = std::chrono::milliseconds(5) + 4 * kByteTime;

enum class WriteOutcome {
    NoAnswer,   // no echo, or another byte: only "W" went out
    Rejected,   // the device rejected (or never answered) block `block`
    Completed,  // all 240 blocks were accepted
};

struct WriteResult {
    WriteOutcome outcome;
    int block = -1;  // the block that failed, for Rejected
};

// What came back for one block: its sum as sent, and the reply byte (nothing when none came).
struct BlockReply {
    int block;
    BYTE sum;
    std::optional<BYTE> reply;
};

BYTE BlockSum(std::span<const BYTE, kBlockSize> block);

// Reads and throws away what waits in the port, until a one-byte read brings nothing (or a
// limit above is reached); returns the bytes thrown away. betweenReads runs after each read, so
// the caller can keep its window painted while a line that never falls silent is drained.
unsigned DrainInput(HANDLE port, const std::function<void()>& betweenReads = {});

// Sends "W" and, on its echo, the header and the blocks. beforeBlock(i) runs before block i goes
// out; afterBlock, when given, learns each block's reply before it is judged (for a journal of
// the write). Only "B" rejects a block, and not for a block whose own sum is 0x42.
//
// The device owes one echo, then one reply per block, and nothing else: input already waiting
// before "W" or before a block goes out was owed by no step, and is thrown away unjudged. Only a
// "B" among it before block i fails block i - 1, since it may be that block's own reply, come
// after a stray byte was read in its place. After the last reply the line must stay quiet (see
// kQuietCheck); a byte there fails block 239: a write whose replies are out of step never
// completes.
WriteResult WriteImage(HANDLE port, std::span<const BYTE, kHeaderSize> header,
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks,
                       const std::function<void(int)>& beforeBlock,
                       const std::function<void(const BlockReply&)>& afterBlock = {});
