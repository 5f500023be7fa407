// The first conversion of a run gets the key made of the runtime sequence's first 256 values, and
// the second the next 256. Nothing else in this process draws from the sequence, so these are
// the first values this process draws.
#include "FileOpenFixture.h"
#include "ImageTestSupport.h"

namespace {

class FirstKeyOfARun : public FileOpenTest {};

TEST_F(FirstKeyOfARun, FirstConversionOfARunHasTheSequencesFirstKeyTheSecondTheNext)
{
    WriteWholeFile(m_dir / "one.hex", HexRecord(0, 0, {0x01, 0x02, 0x03}) + HexEnd());
    WriteWholeFile(m_dir / "two.hex", HexRecord(0, 0, {0x01, 0x02, 0x03}) + HexEnd());
    ClickOpen(m_dir / "one.hex");
    ClickOpen(m_dir / "two.hex");
    ASSERT_EQ(Messages(), std::vector<std::string>{});

    const std::string one = ReadWholeFile(m_dir / "one.cod");
    const std::string two = ReadWholeFile(m_dir / "two.cod");
    ASSERT_EQ(one.size(), 259u);
    ASSERT_EQ(two.size(), 259u);
    const std::vector<std::uint8_t> first(one.begin(), one.begin() + 256);
    const std::vector<std::uint8_t> second(two.begin(), two.begin() + 256);

    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.begin() + 4),
              (std::vector<std::uint8_t>{0x29, 0x23, 0xBE, 0x84}));
    const std::vector<std::uint8_t> sequence = SequenceLowBytes(512);
    EXPECT_EQ(first, std::vector<std::uint8_t>(sequence.begin(), sequence.begin() + 256));
    EXPECT_EQ(second, std::vector<std::uint8_t>(sequence.begin() + 256, sequence.end()));
    EXPECT_NE(first, second);
}

}  // namespace
