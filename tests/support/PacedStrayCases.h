// The paced table of stray bytes that both front ends of the write are tried with: an unasked
// byte after the echo, the header, block 0, block 100, block 238 and the last reply, each with a
// rejection at block 0, 120 or 239 and without one, and the clean cases. Each case says how the
// write must end and what the device model sends up to and including its stray byte, so a test
// can see the byte went out where it was meant to land.
#pragma once

#include "tools/qk6120-sim/Faults.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct PacedStrayCase {
    std::string name;
    qk6120::Faults faults;
    int failedBlock = -1;    // -1: the write succeeds
    bool unmatched = false;  // it fails on the stray byte, not on a rejection
    bool straySent = false;  // the model gets as far as making its stray byte
    // The model's first bytes sent, up to its stray byte; without it where the stray comes right
    // behind the "B" that ends the write, since the program may be gone before it goes out.
    std::vector<std::uint8_t> sentPrefix;
};

inline void PrintTo(const PacedStrayCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::vector<PacedStrayCase> PacedStrayCases()
{
    using Stray = qk6120::Faults::Stray;
    struct Where {
        const char* name;
        Stray stray;
        int block;
        std::uint8_t byte;
    };
    // Line noise in the middle, a "W" (a late echo, say) elsewhere.
    const Where places[] = {
        {"NoStray", Stray::None, 0, 0},
        {"StrayAfterEcho", Stray::AfterEcho, 0, 'W'},
        {"StrayAfterHeader", Stray::AfterHeader, 0, 'W'},
        {"StrayAfterBlock0", Stray::AfterBlock, 0, 'W'},
        {"StrayAfterBlock100", Stray::AfterBlock, 100, 0x06},
        {"StrayAfterBlock238", Stray::AfterBlock, 238, 'W'},
        {"StrayAfterLastReply", Stray::AfterBlock, 239, 'W'},
    };
    const int rejections[] = {-1, 0, 120, 239};

    std::vector<PacedStrayCase> cases;
    for (const Where& where : places) {
        for (int rejected : rejections) {
            PacedStrayCase c;
            c.name =
                std::string(where.name) + (rejected < 0 ? std::string("Clean") : "Reject" + std::to_string(rejected));
            c.faults.rejectBlock = rejected;
            c.faults.stray = where.stray;
            c.faults.strayBlock = where.block;
            c.faults.strayByte = where.byte;

            const int rejectedAt = rejected < 0 ? 1000 : rejected;
            std::vector<std::uint8_t> replies;  // the device's replies to blocks, in order
            if (where.stray == Stray::None) {
                c.failedBlock = rejected;
            } else if (where.stray != Stray::AfterBlock) {
                c.failedBlock = 0;
                c.unmatched = true;
                c.straySent = true;
            } else if (rejectedAt <= where.block) {
                c.failedBlock = rejectedAt;
                c.straySent = rejectedAt == where.block;
                replies.assign(static_cast<std::size_t>(rejectedAt), 'O');
                replies.push_back('B');
            } else {
                c.failedBlock = std::min(where.block + 1, 239);
                c.unmatched = true;
                c.straySent = true;
                replies.assign(static_cast<std::size_t>(where.block) + 1, 'O');
            }
            c.sentPrefix.push_back('W');
            c.sentPrefix.insert(c.sentPrefix.end(), replies.begin(), replies.end());
            if (c.straySent && c.unmatched)
                c.sentPrefix.push_back(where.byte);
            cases.push_back(c);
        }
    }
    return cases;
}
