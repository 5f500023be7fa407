// Test images and a sender that writes them as the program does, for the model's write tests.
#pragma once

#include "PtyClient.h"

#include "tools/qk6120-sim/Bytes.h"

#include <chrono>
#include <cstdint>
#include <vector>

struct TestImage {
    qk6120::Bytes header;  // 256 bytes
    qk6120::Bytes data;    // 240 blocks of 128 bytes

    qk6120::Bytes Block(int index) const;
    std::uint8_t Sum(int index) const;
    qk6120::Bytes Whole() const;  // header then data
};

// Varied bytes from `seed`; block `sumBlock` (when >= 0) is arranged to sum to `sum`.
TestImage MakeImage(std::uint32_t seed, int sumBlock = -1, std::uint8_t sum = 0);

struct SenderRun {
    int echo = -1;             // first byte read after "W"; -1 when none came
    std::vector<int> replies;  // one per block sent; -1 when none came
};

// "W", the echo, the header, then block by block with its sum and one reply read; stops after a
// missing or wrong echo and after a "B" to a block whose sum is not "B", like the program.
// `wrongSumBlock` (when >= 0) gets a sum byte one off the right one.
SenderRun SendWrite(PtyClient& line, const TestImage& image, std::chrono::milliseconds replyTimeout,
                    int wrongSumBlock = -1);
