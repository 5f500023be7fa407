// The COD encoding between real files: which side failing first decides what the user is told. A
// BIN image that ends before the length it had when it was opened was cut short by someone else
// while it was read.
#include "image/CodFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

struct CopyCase {
    const char* name;
    std::size_t binSize;
    std::size_t cutTo;  // the BIN image is cut to this many bytes once the encoding has it open
    rlim_t codLimit;    // 0: none
    CodResult result;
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
    FileSource source(in);
    FileSink sink(out);
    if (c.cutTo < c.binSize) {
        ASSERT_EQ(::truncate((dir / "x.bin").c_str(), static_cast<off_t>(c.cutTo)), 0);
    }
    CodResult result = CodResult::Done;
    {
        FileSizeLimit limit(c.codLimit == 0 ? RLIM_INFINITY : c.codLimit);
        ASSERT_TRUE(limit.Active());
        result = EncodeCod(source, sink, key);
        out.Close();
    }
    EXPECT_EQ(result, c.result);
    const std::string cod = ReadWholeFile(dir / "x.cod");
    ASSERT_EQ(cod.size(), c.codSize);
    for (std::size_t j = 0; j + 256 < cod.size(); ++j)
        ASSERT_EQ(static_cast<BYTE>(cod[256 + j]), static_cast<BYTE>(bin[j] + key[j % 256])) << j;
}

// The encoder writes in blocks of 64 KiB, so a BIN image cut short shows before any data reaches
// the COD file; a full disk takes what fits.
INSTANTIATE_TEST_SUITE_P(Cases, CodCopyTest,
                         ::testing::Values(CopyCase{"Whole", 1000, 1000, 0, CodResult::Done, 1256},
                                           CopyCase{"Empty", 0, 0, 0, CodResult::Done, 256},
                                           CopyCase{"BinCutShortWhileOpen", 1000, 999, 0, CodResult::ReadFailed, 256},
                                           CopyCase{"BinEmptiedWhileOpen", 1000, 0, 0, CodResult::ReadFailed, 256},
                                           CopyCase{"DiskFullDuringTheCopy", 200000, 200000, 70000,
                                                    CodResult::WriteFailed, 70000}),
                         [](const ::testing::TestParamInfo<CopyCase>& p) { return p.param.name; });

TEST(CodPath, ReplacesTheBinImagesLastThreeCharacters)
{
    EXPECT_EQ(CodPathFor("/a/main.bin").str(), "/a/main.cod");
    EXPECT_EQ(CodPathFor("/a/t2/bin").str(), "/a/t2/cod");
    EXPECT_EQ(CodPathFor("/a/прошивка.bin").str(), "/a/прошивка.cod");
}

}  // namespace
