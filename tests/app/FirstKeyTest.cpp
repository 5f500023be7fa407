// The first conversion of a run gets the key made of the runtime sequence's first 256 values, and
// each later one the next 256, also when the COD image could not be created in between. Nothing
// else in this process draws from the sequence, so these are the first values it draws.
#include "FileOpenFixture.h"
#include "ImageTestSupport.h"

namespace {

class FirstKeyOfARun : public FileOpenTest {};

std::vector<std::uint8_t> KeyOf(const std::string& cod)
{
    return std::vector<std::uint8_t>(cod.begin(),
                                     cod.begin() + static_cast<long>(std::min<std::size_t>(cod.size(), 256)));
}

TEST_F(FirstKeyOfARun, FirstConversionGetsTheSequencesFirstValuesAndEachLaterOneTheNext)
{
    for (const char* name : {"one.hex", "two.hex", "three.hex"})
        WriteWholeFile(m_dir / name, HexRecord(0, 0, {0x01, 0x02, 0x03}) + HexEnd());
    std::filesystem::create_directory(m_dir / "two.cod");  // cannot be created: a key is drawn all the same
    ClickOpen(m_dir / "one.hex");
    ClickOpen(m_dir / "two.hex");
    ClickOpen(m_dir / "three.hex");
    ASSERT_EQ(Messages(), std::vector<std::string>{"File open error for writing"});

    const std::string one = ReadWholeFile(m_dir / "one.cod");
    const std::string three = ReadWholeFile(m_dir / "three.cod");
    ASSERT_EQ(one.size(), 259u);
    ASSERT_EQ(three.size(), 259u);
    const std::vector<std::uint8_t> first = KeyOf(one);
    const std::vector<std::uint8_t> third = KeyOf(three);

    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.begin() + 4),
              (std::vector<std::uint8_t>{0x29, 0x23, 0xBE, 0x84}));
    const std::vector<std::uint8_t> sequence = SequenceLowBytes(768);
    EXPECT_EQ(first, std::vector<std::uint8_t>(sequence.begin(), sequence.begin() + 256));
    EXPECT_EQ(third, std::vector<std::uint8_t>(sequence.begin() + 512, sequence.end()));
    EXPECT_NE(first, third);
}

}  // namespace
