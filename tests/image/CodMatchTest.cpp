// Decoding stops at the longest image a COD carries, and a COD image is compared with a BIN image
// a block at a time: what the comparison finds for each way the two can differ.
#include "ImageTestSupport.h"

#include "hexconv/HexReader.h"
#include "image/CodImage.h"
#include "image/CodMatch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A source of its own copy of bytes that counts what was read from it, and may fail at the end
// instead of ending.
class CountingSource : public ByteSource {
public:
    // m_bytes is declared before m_memory, so it is filled first and m_memory reads from its
    // buffer; moving the vector in keeps that buffer, so these two fields must stay in this order.
    explicit CountingSource(std::vector<BYTE> bytes, bool failAtEnd = false)
        : m_bytes(std::move(bytes)), m_memory(m_bytes.data(), m_bytes.size()), m_failAtEnd(failAtEnd)
    {}
    long Read(BYTE* buffer, std::size_t size) override
    {
        // Each byte the memory source hands out is added to read; once the memory source has run
        // dry and failAtEnd is set, -1 is returned in place of 0, so a reader sees a failed read
        // where the data would end.
        const long got = m_memory.Read(buffer, size);
        read += static_cast<std::size_t>(got);
        return got == 0 && m_failAtEnd ? -1 : got;
    }
    std::size_t read = 0;

private:
    std::vector<BYTE> m_bytes;
    MemorySource m_memory;
    bool m_failAtEnd;
};

// Each position i holds i * 7 + 3 cut to a byte: position 1 is 10, position 40 is 283 & 0xFF = 27.
CodKey SomeKey()
{
    CodKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<BYTE>(i * 7 + 3);
    return key;
}

// The key comes first, and data byte j is scrambled with the key and j, counted from the first
// data byte, so n data bytes make a COD of the key's size plus n.
std::vector<BYTE> Cod(const std::vector<BYTE>& data)
{
    const CodKey key = SomeKey();
    std::vector<BYTE> cod(key.begin(), key.end());
    for (std::size_t j = 0; j < data.size(); ++j)
        cod.push_back(ScrambleByte(data[j], key, j));
    return cod;
}

// Pads with 0xFF up to size and never shortens: four data bytes give 131072 bytes by default, and
// Bin({}, 4) gives four 0xFF bytes.
std::vector<BYTE> Bin(std::vector<BYTE> data, std::size_t size = 131072)
{
    data.resize(std::max(size, data.size()), 0xFF);
    return data;
}

}  // namespace

TEST(DecodeCod, StopsOneBytePastTheLimit)
{
    const std::vector<BYTE> data(300000, 0x42);
    // The limits run from nothing allowed to one byte short of the 300000-byte image, so each
    // decode must give TooLong; for 1000 the source may read the key, 1000 bytes and the one byte
    // that shows the image goes on.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}, std::size_t{65536}, std::size_t{299999}}) {
        SCOPED_TRACE(limit);
        CountingSource source(Cod(data));
        MemorySink sink;
        EXPECT_EQ(DecodeCod(source, sink, limit), CodResult::TooLong);
        EXPECT_LE(source.read, kCodKeySize + limit + 1) << "nothing past the limit's byte is read";
        EXPECT_LE(sink.bytes.size(), limit);
    }
    CountingSource exact(Cod(data));
    MemorySink sink;
    EXPECT_EQ(DecodeCod(exact, sink, data.size()), CodResult::Done);
    EXPECT_EQ(sink.bytes, data);
    // The overload that takes the bytes themselves reports the same TooLong case as an empty
    // optional.
    EXPECT_FALSE(DecodeCod(Cod(data), 299999).has_value());
}

TEST(DecodeCod, TheLimitHoldsTheLargestImageTheConversionMakes)
{
    static_assert(kCodDataLimit >= kHexOffsetLimit, "a COD image of a BIN image the library writes decodes");
    EXPECT_GE(kCodDataLimit, 256u + 32768u);
}

TEST(MatchCod, FindsEachWayACodAndABinDiffer)
{
    const std::vector<BYTE> data = {1, 2, 3, 4};
    std::vector<BYTE> far(70000, 0xFF);  // data past the first block, with fill between
    far[0] = 9;
    far[69999] = 8;
    const struct {
        const char* name;
        std::vector<BYTE> cod;
        std::vector<BYTE> bin;
        bool same;
        // The cases expect carried to count the bytes the COD decodes to, and expected to count
        // the BIN up to its last byte that is not 0xFF: the BIN of far ends at index 69999, giving
        // 70000, and four 0xFF bytes give 0.
        std::size_t carried;
        std::size_t expected;
        // Set only where both images have a byte and the bytes differ; a short COD, or a COD with
        // extra fill, leaves it empty and differs through its length alone.
        std::optional<std::size_t> difference;
    } cases[] = {
        {"Same", Cod(data), Bin(data), true, 4, 4, std::nullopt},
        {"SameFarOut", Cod(far), Bin(far), true, 70000, 70000, std::nullopt},
        {"SameEmpty", Cod({}), Bin({}), true, 0, 0, std::nullopt},
        {"ByteChanged", Cod({1, 2, 7, 4}), Bin(data), false, 4, 4, 2},
        {"CodCutShort", Cod({1, 2}), Bin(data), false, 2, 4, std::nullopt},
        {"CodCarriesTrailingFill", Cod({1, 2, 3, 4, 0xFF}), Bin(data), false, 5, 4, std::nullopt},
        {"CodLongerThanTheBin", Cod(std::vector<BYTE>(10, 0xFF)), Bin({}, 4), false, 10, 0, std::nullopt},
        {"DifferenceFarOut", Cod([&] {
             auto f = far;
             f[69999] = 7;
             return f;
         }()),
         Bin(far), false, 70000, 70000, 69999},
        {"BinLongerThanTheImage", Cod(data), Bin(data, 200000), true, 4, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingSource cod(c.cod);
        CountingSource bin(c.bin);
        const CodMatch match = MatchCod(cod, bin);
        EXPECT_EQ(match.cod, CodResult::Done);
        EXPECT_FALSE(match.binReadFailed);
        EXPECT_EQ(match.Same(), c.same);
        EXPECT_EQ(match.carried, c.carried);
        EXPECT_EQ(match.expected, c.expected);
        EXPECT_EQ(match.firstDifference, c.difference);
        // Even after a difference, as at index 2 in ByteChanged, the whole 131072-byte BIN is
        // consumed.
        EXPECT_EQ(bin.read, c.bin.size()) << "the BIN image is read to its end";
    }
}

TEST(MatchCod, ReadFailuresAndLimitsAreNotAMatch)
{
    const std::vector<BYTE> data = {1, 2, 3, 4};
    {
        CountingSource cod(Cod(data));
        // The BIN source fails where its data ends, so there is no match even though every byte
        // agrees.
        CountingSource bin(Bin(data), true);
        const CodMatch match = MatchCod(cod, bin);
        EXPECT_TRUE(match.binReadFailed);
        EXPECT_FALSE(match.Same());
    }
    {
        CountingSource cod(Cod(data), true);
        CountingSource bin(Bin(data));
        EXPECT_EQ(MatchCod(cod, bin).cod, CodResult::ReadFailed);
    }
    {
        CountingSource cod(Cod(data));
        CountingSource bin(Bin(data));
        // A limit of 3 against a four-byte image stops the decode with TooLong, and that does not
        // count as a match.
        const CodMatch match = MatchCod(cod, bin, 3);
        EXPECT_EQ(match.cod, CodResult::TooLong);
        EXPECT_FALSE(match.Same());
    }
    {
        CountingSource cod(std::vector<BYTE>(100, 0));
        CountingSource bin(Bin(data));
        EXPECT_EQ(MatchCod(cod, bin).cod, CodResult::NotCod);
    }
}
