// The COD copy on its own, on real files: which side failing first decides what the user is told.
// A BIN image shorter than the measured data is what a BIN cut short by someone else between
// measuring and copying looks like to the copy.
#include "image/CodFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CopyCase {
    const char* name;
    std::size_t binSize;
    std::uint64_t n;
    rlim_t codLimit;  // 0: none
    CodCopy result;
    std::size_t codSize;  // what reached the COD file (bytes written before the failure)
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CodCopyTest, ReportsTheSideThatFailed)
{
    const CopyCase& c = GetParam();
    ScratchDir dir;
    std::string bin(c.binSize, '\0');
    for (std::size_t i = 0; i < bin.size(); ++i)
        bin[i] = static_cast<char>(i * 7);
    WriteWholeFile(dir / "x.bin", bin);
    CodKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<BYTE>(255 - i);

    CFile in;
    CFile out;
    ASSERT_TRUE(in.Open((dir / "x.bin").c_str(), CFile::modeRead));
    ASSERT_TRUE(out.Open((dir / "x.cod").c_str(), CFile::modeCreate | CFile::modeWrite));
    CodCopy result = CodCopy::Written;
    {
        FileSizeLimit limit(c.codLimit == 0 ? RLIM_INFINITY : c.codLimit);
        ASSERT_TRUE(limit.Active());
        result = CopyScrambled(in, out, key, c.n);
        out.Close();
    }
    EXPECT_EQ(result, c.result);
    const std::string cod = ReadWholeFile(dir / "x.cod");
    ASSERT_EQ(cod.size(), c.codSize);
    for (std::size_t j = 0; j + 256 < cod.size(); ++j)
        ASSERT_EQ(static_cast<BYTE>(cod[256 + j]), static_cast<BYTE>(bin[j] + key[j % 256])) << j;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodCopyTest,
    ::testing::Values(CopyCase{"Whole", 1000, 1000, 0, CodCopy::Written, 1256},
                      CopyCase{"KeyOnly", 1000, 0, 0, CodCopy::Written, 256},
                      CopyCase{"BinShorterThanMeasured", 1000, 1001, 0, CodCopy::ReadFailed, 1256},
                      CopyCase{"BinEmptiedAfterMeasuring", 0, 500, 0, CodCopy::ReadFailed, 256},
                      CopyCase{"DiskFullDuringTheCopy", 200000, 200000, 70000, CodCopy::WriteFailed, 70000}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return p.param.name; });

TEST(CodPath, ReplacesTheBinImagesLastThreeCharacters)
{
    EXPECT_EQ(CodPathFor("/a/main.bin").str(), "/a/main.cod");
    EXPECT_EQ(CodPathFor("/a/t2/bin").str(), "/a/t2/cod");
    EXPECT_EQ(CodPathFor("/a/прошивка.bin").str(), "/a/прошивка.cod");
}

}  // namespace
