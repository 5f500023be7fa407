// The write command: a firmware image carried into the device. "W" and its echo, the 256-byte
// header, then 240 blocks of 128 bytes, each followed by its 8-bit sum and answered by one byte.
#pragma once

#include "platform/comm/Comm.h"

#include <array>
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
// limit above is reached); returns the bytes thrown away.
unsigned DrainInput(HANDLE port);

// Sends "W" and, on its echo, the header and the blocks. beforeBlock(i) runs before block i goes
// out; afterBlock, when given, learns each block's reply before it is judged (for a journal of
// the write). Only "B" rejects a block, and not for a block whose own sum is 0x42.
WriteResult WriteImage(HANDLE port, std::span<const BYTE, kHeaderSize> header,
                       std::span<const BYTE, kBlockCount * kBlockSize> blocks,
                       const std::function<void(int)>& beforeBlock,
                       const std::function<void(const BlockReply&)>& afterBlock = {});
