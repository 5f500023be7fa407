/*
 * Plays the program's part in a write over a PtyClient, with test images built from a seeded
 * generator. An image has a 256-byte header and 240 data blocks of 128 bytes. MakeImage can force
 * one block's sum to a chosen value. SendWrite sends 'W' and goes on only if 'W' comes back. It
 * then sends the header, and for each block the data, the sum byte and a one-byte wait for the
 * reply. Each reply, or -1 if none came, is recorded in the returned run.
 */
#include "Sender.h"

#include "tools/qk6120-sim/Replies.h"

#include <random>

using qk6120::Bytes;

Bytes TestImage::Block(int index) const
{
    // Block k covers data bytes k × 128 through k × 128 + 127, for k from 0 to 239.
    const auto begin = data.begin() + static_cast<std::ptrdiff_t>(index) * 128;
    return Bytes(begin, begin + 128);
}

std::uint8_t TestImage::Sum(int index) const
{
    return qk6120::BlockSum(Block(index));
}

Bytes TestImage::Whole() const
{
    Bytes whole = header;
    whole.insert(whole.end(), data.begin(), data.end());
    return whole;
}

TestImage MakeImage(std::uint32_t seed, int sumBlock, std::uint8_t sum)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    TestImage image;
    for (int i = 0; i < 256; ++i)
        image.header.push_back(static_cast<std::uint8_t>(byte(random)));
    for (int i = 0; i < 240 * 128; ++i)
        image.data.push_back(static_cast<std::uint8_t>(byte(random)));
    if (sumBlock >= 0) {
        std::uint8_t& last = image.data[static_cast<std::size_t>(sumBlock) * 128 + 127];
        // Adding the wanted sum minus the current sum to the last byte makes the block sum to the
        // wanted value modulo 256. For example, a current sum of 0x10 and a wanted 0x30 raise the
        // last byte by 0x20.
        last = static_cast<std::uint8_t>(last + sum - image.Sum(sumBlock));
    }
    return image;
}

SenderRun SendWrite(PtyClient& line, const TestImage& image, std::chrono::milliseconds replyTimeout, int wrongSumBlock)
{
    SenderRun run;
    line.Write(Bytes{'W'});
    const Bytes echo = line.Read(1, replyTimeout);
    // -1 stands for no echo within the time-out, so it never equals 'W'.
    run.echo = echo.empty() ? -1 : echo[0];
    if (run.echo != 'W')
        return run;
    line.Write(image.header);
    for (int k = 0; k < 240; ++k) {
        std::uint8_t sum = image.Sum(k);
        if (k == wrongSumBlock)
            sum = static_cast<std::uint8_t>(sum + 1);
        Bytes block = image.Block(k);
        line.Write(block);
        line.Write(Bytes{sum});
        const Bytes reply = line.Read(1, replyTimeout);
        run.replies.push_back(reply.empty() ? -1 : reply[0]);
        // A 'B' reply ends the run, unless the sum just sent was 'B' itself; then the reply may be
        // that sum echoed back.
        if (!reply.empty() && reply[0] == 'B' && sum != 'B')
            break;
    }
    return run;
}
