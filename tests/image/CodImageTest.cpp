// The COD encoding as plain functions: what the image carries, where each key byte goes, and that
// the key comes from the runtime's sequence.
#include "ImageTestSupport.h"

#include "image/CodImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// A key whose bytes are easy to add by hand: K[i] = (37 i + 11) mod 256, so K[0] = 0x0B,
// K[1] = 0x30, K[2] = 0x55, K[255] = 0xE6.
CodKey HandKey()
{
    CodKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<BYTE>((37 * i + 11) & 0xFF);
    return key;
}

std::vector<BYTE> Bytes(std::size_t count, BYTE value)
{
    return std::vector<BYTE>(count, value);
}

struct EncodeCase {
    const char* name;
    std::vector<BYTE> bin;
    std::size_t codLength;
    std::vector<std::pair<std::size_t, BYTE>> codBytes;  // offset in the COD image, value
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EncodeCase> EncodeCases()
{
    std::vector<BYTE> pastKey = Bytes(300, 0x00);
    pastKey[256] = 0x01;
    pastKey[257] = 0x02;
    std::vector<BYTE> highData = Bytes(131072, 0xFF);
    highData[0x10100] = 0x42;
    return {
        {"AllFfImageGivesTheKeyAlone", Bytes(131072, 0xFF), 256, {}},
        {"EmptyImageGivesTheKeyAlone", {}, 256, {}},
        {"TrailingFfNotCarriedInnerFfEncoded",
         {0x01, 0xFF, 0x02, 0xFF, 0xFF},
         259,
         {{256, 0x0C}, {257, 0x2F}, {258, 0x57}}},
        {"DataByte256UsesK0And257UsesK1", pastKey, 556, {{256 + 255, 0xE6}, {256 + 256, 0x0C}, {256 + 257, 0x32}}},
        {"SumsPast255Wrap", {0xF5, 0xE0, 0xAB}, 259, {{256, 0x00}, {257, 0x10}, {258, 0x00}}},
        {"HighDataStartsAtAddressZero", highData, 256 + 0x10101, {{256, 0x0A}, {256 + 1, 0x2F}, {256 + 0x10100, 0x4D}}},
    };
}

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, CarriesTheImageUpToItsLastDataByte)
{
    const EncodeCase& c = GetParam();
    const CodKey key = HandKey();
    const std::vector<BYTE> cod = EncodeCod(c.bin, key);
    ASSERT_EQ(cod.size(), c.codLength);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), cod.begin())) << "the key comes first";
    for (const auto& [offset, value] : c.codBytes)
        EXPECT_EQ(cod[offset], value) << "at " << offset;

    const std::vector<BYTE> plain = DecodeCod(cod).value();
    ASSERT_EQ(plain.size(), c.codLength - kCodKeySize);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), c.bin.begin())) << "decoding gives the first n bytes back";
}

INSTANTIATE_TEST_SUITE_P(Cases, Encode, ::testing::ValuesIn(EncodeCases()),
                         [](const ::testing::TestParamInfo<EncodeCase>& p) { return p.param.name; });

TEST(EncodeCod, CarriesUpToThePositionOfTheLastByteThatIsNotFf)
{
    std::vector<BYTE> straddling = Bytes(200000, 0xFF);
    straddling[65530] = 0x00;
    straddling[131080] = 0x00;  // a run of 0xFF held across two read blocks, then data
    const std::vector<std::pair<std::vector<BYTE>, std::size_t>> cases = {
        {{}, 0}, {{0xFF}, 0}, {{0x00}, 1}, {{0xFF, 0x00, 0xFF}, 2}, {{0x00, 0xFF, 0xFF, 0xFE}, 4}, {straddling, 131081},
    };
    for (const auto& [bin, n] : cases) {
        const std::vector<BYTE> cod = EncodeCod(bin, HandKey());
        ASSERT_EQ(cod.size(), kCodKeySize + n) << bin.size() << " bytes";
        const std::vector<BYTE> plain = DecodeCod(cod).value();
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), bin.begin())) << bin.size() << " bytes";
    }
}

// A source that hands out a few bytes per read, or fails after some; a sink that stops taking
// bytes after a limit.
class TricklingSource : public ByteSource {
public:
    TricklingSource(std::vector<BYTE> bytes, std::size_t failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    long Read(BYTE* buffer, std::size_t size) override
    {
        if (m_at >= m_failAt)
            return -1;
        const std::size_t n = std::min({size, std::size_t{7}, m_bytes.size() - m_at});
        std::copy_n(m_bytes.begin() + static_cast<long>(m_at), n, buffer);
        m_at += n;
        return static_cast<long>(n);
    }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_failAt;
    std::size_t m_at = 0;
};

class LimitedSink : public ByteSink {
public:
    explicit LimitedSink(std::size_t limit) : m_limit(limit) {}
    bool Write(const BYTE* bytes, std::size_t size) override
    {
        if (taken.size() + size > m_limit)
            return false;
        taken.insert(taken.end(), bytes, bytes + size);
        return true;
    }
    std::vector<BYTE> taken;

private:
    std::size_t m_limit;
};

TEST(EncodeCod, StreamsTheSameImageWhateverTheReadSizes)
{
    std::vector<BYTE> bin = Bytes(1000, 0xFF);
    bin[3] = 0x10;
    bin[700] = 0x20;
    TricklingSource source(bin, SIZE_MAX);
    LimitedSink sink(SIZE_MAX);
    ASSERT_EQ(EncodeCod(source, sink, HandKey()), CodResult::Done);
    EXPECT_EQ(sink.taken, EncodeCod(bin, HandKey()));
}

// The encoding as its definition reads, byte by byte: the image up to its last byte that is not
// 0xFF, each byte offset by its key byte.
std::vector<BYTE> EncodedByDefinition(const std::vector<BYTE>& bin, const CodKey& key)
{
    std::size_t n = 0;
    for (std::size_t j = 0; j < bin.size(); ++j)
        if (bin[j] != 0xFF)
            n = j + 1;
    std::vector<BYTE> cod(key.begin(), key.end());
    for (std::size_t j = 0; j < n; ++j)
        cod.push_back(ScrambleByte(bin[j], key, j));
    return cod;
}

// Runs of 0xFF of every length that the block scan treats apart (inside a word, a word, across
// words, a whole read block and more) between single data bytes, at every alignment.
TEST(EncodeCod, MatchesTheByteByByteDefinitionWhateverTheFillRuns)
{
    std::mt19937 random(6120);
    const std::size_t runs[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 4096, 65535, 65536, 65537, 131072};
    for (int image = 0; image < 24; ++image) {
        std::vector<BYTE> bin;
        const std::size_t pieces = 1 + random() % 8;
        for (std::size_t p = 0; p < pieces; ++p) {
            bin.insert(bin.end(), runs[random() % std::size(runs)], 0xFF);
            if (image % 4 != 3 || p + 1 < pieces)  // every fourth image ends in fill
                bin.push_back(static_cast<BYTE>(random() % 255));
        }
        CodKey key;
        for (BYTE& k : key)
            k = static_cast<BYTE>(random());
        const std::vector<BYTE> expected = EncodedByDefinition(bin, key);
        EXPECT_EQ(EncodeCod(bin, key), expected) << "image " << image << ", " << bin.size() << " bytes";
        if (bin.size() < 300000) {
            TricklingSource source(bin, SIZE_MAX);
            LimitedSink sink(SIZE_MAX);
            ASSERT_EQ(EncodeCod(source, sink, key), CodResult::Done);
            EXPECT_EQ(sink.taken, expected) << "image " << image << " read a few bytes at a time";
        }
    }
}

TEST(EncodeCod, ReportsWhichSideFailed)
{
    const std::vector<BYTE> bin = Bytes(1000, 0x00);
    TricklingSource failing(bin, 500);
    LimitedSink roomy(SIZE_MAX);
    EXPECT_EQ(EncodeCod(failing, roomy, HandKey()), CodResult::ReadFailed);

    TricklingSource whole(bin, SIZE_MAX);
    LimitedSink full(kCodKeySize + 10);
    EXPECT_EQ(EncodeCod(whole, full, HandKey()), CodResult::WriteFailed);
}

TEST(DecodeCod, GivesBackWhatEncodeCarriedForAnyKeyAndImage)
{
    std::mt19937 random(6120);
    for (std::size_t size : {1u, 255u, 256u, 257u, 513u, 70000u}) {
        std::vector<BYTE> bin(size);
        for (BYTE& b : bin)
            b = static_cast<BYTE>(random());
        bin.back() = 0x00;  // so that all of it is carried
        CodKey key;
        for (BYTE& k : key)
            k = static_cast<BYTE>(random());
        const std::vector<BYTE> cod = EncodeCod(bin, key);
        ASSERT_EQ(cod.size(), kCodKeySize + size);
        EXPECT_EQ(DecodeCod(cod).value(), bin) << size << " bytes";
    }
}

TEST(DecodeCod, ImageShorterThanItsKeyIsNoCodImage)
{
    EXPECT_FALSE(DecodeCod(Bytes(0, 0x12)).has_value());
    EXPECT_FALSE(DecodeCod(Bytes(255, 0x12)).has_value());
    EXPECT_EQ(DecodeCod(Bytes(256, 0x12)), std::vector<BYTE>{}) << "a key alone carries an empty image";
}

// Other tests of this process may have drawn before, so the key is looked for in the sequence;
// that the first key of a run starts the sequence is checked where nothing draws before it.
TEST(DrawCodKey, DrawsConsecutiveValuesOfTheRuntimeSequence)
{
    const CodKey first = DrawCodKey();
    const CodKey second = DrawCodKey();
    const std::vector<BYTE> sequence = SequenceLowBytes(1 << 20);
    const auto at = std::search(sequence.begin(), sequence.end(), first.begin(), first.end());
    ASSERT_NE(at, sequence.end()) << "the key is not a run of the sequence";
    const std::size_t offset = static_cast<std::size_t>(at - sequence.begin());
    ASSERT_LE(offset + 2 * kCodKeySize, sequence.size());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), sequence.begin() + static_cast<long>(offset + kCodKeySize)));
    EXPECT_NE(first, second);
}

}  // namespace
