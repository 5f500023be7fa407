// The write command: "W", the header, 240 blocks with sums, one reply each; what the model keeps.
#include "ModelFixture.h"
#include "ScratchDir.h"
#include "Sender.h"

#include <fstream>
#include <iterator>

using namespace std::chrono_literals;
using qk6120::Bytes;
using qk6120::WriteEnd;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives no bytes, so the
// comparison with the image fails instead of throwing.
Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// How the model is told to answer a good block: with the fixed reply acceptByte, or, when echoSum
// is set, with that block's own sum byte, in which case acceptByte is not used.
struct AcceptCase {
    const char* name;
    std::uint8_t acceptByte;
    bool echoSum;
};

// gtest calls this when printing a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptTest : public ModelFixture, public ::testing::WithParamInterface<AcceptCase> {};
using simWrite = ModelFixture;

// Two fixed accept bytes and one case where every reply is the block's sum.
const AcceptCase kAcceptCases[] = {
    {"O", 'O', false},
    {"K", 'K', false},
    {"SumEcho", 0, true},
};

}  // namespace

TEST_P(AcceptTest, CompleteWriteIsAnsweredBlockByBlockAndSavedAsReceived)
{
    const AcceptCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir / (std::string("image_") + c.name + ".bin");
    m_model.SetSaveImagePath(path);
    if (c.echoSum)
        m_model.SetAcceptEchoesSum(true);
    else
        m_model.SetAcceptByte(c.acceptByte);
    // Block 7 sums to "B": with the sum echoed, its "B" still means accepted, on both sides.
    const TestImage image = MakeImage(11, 7, 'B');

    // SendWrite stops after a "B" reply to a block whose sum is not "B"; block 7 sums to "B", so
    // in the SumEcho case its "B" reply must not end the run.
    const SenderRun run = SendWrite(*m_line, image, 2000ms);

    ASSERT_EQ(run.echo, 'W');
    // Exactly 240 replies shows neither side stopped early, including at block 7.
    ASSERT_EQ(run.replies.size(), 240u);
    for (int k = 0; k < 240; ++k)
        ASSERT_EQ(run.replies[static_cast<std::size_t>(k)], c.echoSum ? image.Sum(k) : c.acceptByte) << "block " << k;
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    const auto write = m_model.LastWrite();
    ASSERT_TRUE(write);
    EXPECT_EQ(write->end, WriteEnd::Complete);
    EXPECT_EQ(write->header, image.header);
    EXPECT_EQ(write->data, image.data);
    EXPECT_TRUE(write->rejectedBlocks.empty());
    EXPECT_EQ(ReadFile(path), image.Whole());
    const qk6120::Counters counters = m_model.GetCounters();
    EXPECT_EQ(counters.blocks, 240u);
    // One "W", 256 header bytes, then 240 blocks of 128 data bytes plus one sum byte: 1 + 256 +
    // 30960 = 31217.
    EXPECT_EQ(counters.bytesReceived, 1u + 256u + 240u * 129u);
    // The echo plus one reply per block: 1 + 240.
    EXPECT_EQ(counters.bytesSent, 241u);
    // Back to commands once the last block is in.
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
}

// Test names come from the case names, so they read AcceptTest.…/O, /K and /SumEcho.
INSTANTIATE_TEST_SUITE_P(sim, AcceptTest, ::testing::ValuesIn(kAcceptCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(simWrite, WrongSumIsAnsweredBAndEndsTheWrite)
{
    const TestImage image = MakeImage(3);
    // Block 4 gets a sum one off: blocks 0 to 3 are answered, block 4 gets "B", and since its sum
    // is not "B" the sender stops there, so five replies and five blocks on the model's side.
    const SenderRun run = SendWrite(*m_line, image, 2000ms, 4);
    ASSERT_EQ(run.replies.size(), 5u);
    EXPECT_EQ(run.replies.back(), 'B');
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    const auto write = m_model.LastWrite();
    EXPECT_EQ(write->end, WriteEnd::Rejected);
    EXPECT_EQ(write->BlockCount(), 5u);
    EXPECT_EQ(write->rejectedBlocks, std::vector<int>{4});
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
}

// sent is block + 1 when the rejected block's sum is not "B" (the sender stops on it), and all 240
// when it is.
struct RejectCase {
    const char* name;
    int block;
    bool sumIsB;       // the block's own sum is "B", so the sender goes on
    std::size_t sent;  // blocks the sender sends
    WriteEnd end;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RejectTest : public ModelFixture, public ::testing::WithParamInterface<RejectCase> {};

const RejectCase kRejectCases[] = {
    {"First", 0, false, 1, WriteEnd::Rejected},
    {"Last", 239, false, 240, WriteEnd::Rejected},
    {"Middle", 120, false, 121, WriteEnd::Rejected},
    {"SumIsB", 5, true, 240, WriteEnd::Complete},
};

TEST_P(RejectTest, RejectedBlockStopsBothSidesUnlessItsSumIsB)
{
    const RejectCase& c = GetParam();
    qk6120::Faults faults;
    faults.rejectBlock = c.block;
    m_model.SetFaults(faults);
    // 0x10 only has to differ from "B"; the SumIsB case makes the rejected block sum to "B" so the
    // sender carries on.
    const TestImage image = c.sumIsB ? MakeImage(5, c.block, 'B') : MakeImage(5, c.block, 0x10);

    const SenderRun run = SendWrite(*m_line, image, 2000ms);

    ASSERT_EQ(run.replies.size(), c.sent);
    EXPECT_EQ(run.replies[static_cast<std::size_t>(c.block)], 'B');
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    const auto write = m_model.LastWrite();
    // In the SumIsB case the model still records block 5 as rejected yet ends Complete, because
    // the sender went on to the last block.
    EXPECT_EQ(write->end, c.end);
    EXPECT_EQ(write->BlockCount(), c.sent);
    EXPECT_EQ(write->rejectedBlocks, std::vector<int>{c.block});
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});  // the device listens for commands again
}

INSTANTIATE_TEST_SUITE_P(sim, RejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The blocks are written raw here because SendWrite waits up to its timeout for a reply after
// every block, and none come.
TEST_F(simWrite, SilentAfterEchoTakesTheWholeWriteWithoutAWord)
{
    qk6120::Faults faults;
    faults.silentAfterEcho = true;
    m_model.SetFaults(faults);
    const TestImage image = MakeImage(9);
    ASSERT_EQ(Ask("W", 1), Bytes{'W'});
    m_line->Write(image.header);
    for (int k = 0; k < 240; ++k) {
        m_line->Write(image.Block(k));
        m_line->Write(Bytes{image.Sum(k)});
    }
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 5000ms));
    // A short read after the write has ended shows no late reply comes either.
    EXPECT_EQ(m_line->Read(1, 200ms), Bytes{});
    const auto write = m_model.LastWrite();
    EXPECT_EQ(write->end, WriteEnd::Complete);
    EXPECT_EQ(write->Image(), image.Whole());
    // A block with no reply is recorded as -1.
    EXPECT_EQ(write->replies, std::vector<int>(240, -1));
    EXPECT_EQ(m_model.Sent(), Bytes{'W'});
}

class HangUpTest : public ModelFixture, public ::testing::WithParamInterface<int> {};

TEST_P(HangUpTest, LineClosesOnceKBlocksAreAnswered)
{
    const int k = GetParam();
    qk6120::Faults faults;
    faults.hangUpAfterBlocks = k;
    m_model.SetFaults(faults);

    const SenderRun run = SendWrite(*m_line, MakeImage(2), 2000ms);

    EXPECT_EQ(run.echo, 'W');
    ASSERT_TRUE(m_model.WaitForHangUp(2000ms));
    EXPECT_TRUE(m_line->WaitForHangUp(2000ms));
    // Replies read after the line closed come back as -1, so counting "O" counts only the blocks
    // answered before the hang-up.
    const std::size_t answered = static_cast<std::size_t>(std::count(run.replies.begin(), run.replies.end(), 'O'));
    EXPECT_EQ(answered, static_cast<std::size_t>(k));
    const auto write = m_model.LastWrite();
    EXPECT_EQ(write->end, WriteEnd::HungUp);
    EXPECT_EQ(write->BlockCount(), static_cast<std::size_t>(k));
    EXPECT_TRUE(m_model.IsHungUp());
}

INSTANTIATE_TEST_SUITE_P(sim, HangUpTest, ::testing::Values(0, 3));

TEST_F(simWrite, StalledWriteIsDroppedAndCommandsAreHeardAgain)
{
    // The model drops a write after 150 ms without bytes; 100 bytes stop short of the 256-byte
    // header, and the partial header is what it keeps.
    m_model.SetWriteIdleTimeout(150ms);
    ASSERT_EQ(Ask("W", 1), Bytes{'W'});
    m_line->Write(Bytes(100, 0x55));
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 3000ms));
    EXPECT_EQ(m_model.LastWrite()->end, WriteEnd::Abandoned);
    EXPECT_EQ(m_model.LastWrite()->header.size(), 100u);
    EXPECT_EQ(Ask("E", 1), Bytes{'E'});
}
