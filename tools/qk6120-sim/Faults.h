// Scripted misbehaviour of the device, and the plain function that shapes a reply by it.
#pragma once

#include "Bytes.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace qk6120 {

struct Faults {
    // Reply faults. They shape every reply made to the command bytes listed in `commands` (every
    // command when empty); the echo of "W" and the replies to its blocks are replies of "W".
    // Applied in this order: garbage replaces, short cuts, silent empties, late delays, trickle spaces.
    bool silent = false;   // send nothing
    bool garbage = false;  // send garbageBytes instead; random bytes of the reply's length when empty
    Bytes garbageBytes;
    std::chrono::milliseconds late{0};     // hold the reply's first byte back this long
    std::chrono::milliseconds trickle{0};  // and each later byte of it this long after the one before
    int shortReply = -1;                   // send only the first k bytes of each reply (k >= 0)
    std::string commands;                  // e.g. "tV"; empty = all six

    // Write faults, counted in every write.
    int rejectBlock = -1;          // answer "B" to block k (0..239) whatever its sum
    bool silentAfterEcho = false;  // echo "W", then take header and blocks without a word
    int hangUpAfterBlocks = -1;    // close the line once k blocks have been answered (0: after the echo)
    // One unasked byte in every write, sent where `stray` says: right behind the echo of "W",
    // once the header has been taken, or right behind the reply to block strayBlock.
    enum class Stray { None, AfterEcho, AfterHeader, AfterBlock };
    Stray stray = Stray::None;
    int strayBlock = 0;
    std::uint8_t strayByte = 'W';

    std::uint32_t seed = 1;  // random garbage is drawn from this seed, so runs repeat
};

struct ShapedReply {
    Bytes bytes;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds gap{0};  // between two bytes of the reply
};

// True when the reply faults apply to replies of this command byte.
bool FaultsCover(const Faults& faults, std::uint8_t command);

// The bytes that actually go out for `reply`, an answer to `command`.
ShapedReply ShapeReply(Bytes reply, std::uint8_t command, const Faults& faults, std::mt19937& random);

}  // namespace qk6120
