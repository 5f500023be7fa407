// What the model lets its users observe: counters, the writes it took, the byte log.
#pragma once

#include "Bytes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qk6120 {

struct Counters {
    std::array<std::uint64_t, 256> byCommand{};  // bytes taken as commands, by value (unknown ones too)
    std::uint64_t commands = 0;                  // the six known commands taken
    std::uint64_t unknown = 0;                   // other bytes that arrived where a command was due; ignored
    std::uint64_t bytesReceived = 0;             // every byte taken off the line
    std::uint64_t bytesSent = 0;                 // every byte put on the line
    std::uint64_t blocks = 0;                    // blocks received in full with their sum byte
    std::uint64_t blocksRejected = 0;            // blocks answered (or meant to be answered) "B"
    std::uint64_t writesStarted = 0;
    std::uint64_t writesEnded = 0;

    std::uint64_t Count(char command) const { return byCommand[static_cast<std::uint8_t>(command)]; }
};

enum class WriteEnd {
    InProgress,
    Complete,   // all 240 blocks received
    Rejected,   // the device said "B" to a block whose sum byte is not "B", so the sender stops
    HungUp,     // the line was closed by the hang-up fault
    Abandoned,  // the line fell idle in the middle (the sender gave up)
};

struct WriteRecord {
    Bytes header;                     // as received, up to 256 bytes
    Bytes data;                       // the blocks received in full, 128 bytes each, in order
    Bytes sums;                       // the sum byte received after each of those blocks
    std::vector<int> replies;         // first byte sent for each block; -1 when nothing went out
    std::vector<int> rejectedBlocks;  // blocks the device meant to answer "B"
    WriteEnd end = WriteEnd::InProgress;

    std::size_t BlockCount() const { return sums.size(); }
    // The header followed by the block data: the first 256 + 128 x n bytes of the image sent.
    Bytes Image() const;
};

enum class Direction { Received, Sent };

struct LogEntry {
    std::chrono::steady_clock::time_point time;
    Direction direction;
    std::uint8_t byte;
};

struct Note {
    std::chrono::steady_clock::time_point time;
    std::string text;
};

}  // namespace qk6120
