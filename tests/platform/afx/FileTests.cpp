/*
 * Exercises CFile as a buffered file: writes collect in memory and reach the system at Flush,
 * Close or destruction, reads are served from a buffer, and Seek moves within or beyond what is
 * buffered. Tests cover round trips at many sizes and chunkings, mixing reads and writes, seeking,
 * and full-disk failures that stick until Close. They also cover same-file checks, refusal of
 * anything but regular files, and removal. Failed() reports the sticky error, while Close returns
 * whether everything written reached the file and leaves the object fresh. Each test works in its
 * own ScratchDir.
 */
#include "platform/afx/File.h"
#ifndef _WIN32  // pipes, devices, sockets, links and file size limits as Linux has them
#include "tests/support/FileFaults.h"
#endif
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#ifndef _WIN32  // pipes, devices, sockets, links and file size limits as Linux has them
#include <fcntl.h>
#include <sys/un.h>
#include <sys/socket.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

namespace {

// Byte i is (i * 131 + i / 251) & 0xFF: byte 1 is 131, and byte 251 is 32882 & 0xFF = 114; the i /
// 251 term keeps the pattern from repeating every 256 bytes, so a block landing at the wrong
// offset shows up.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// Reports the size the system sees, not what CFile holds in memory, and -1 when stat fails, as it
// does once the file is removed.
long long SizeOnDisk(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// One round trip: the file size, and the chunk sizes it is written and read in.
struct RoundTrip {
    std::size_t size;
    std::size_t writeChunk;
    std::size_t readChunk;
};

// Lets gtest print a case in words when it fails.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.size << " bytes, written " << c.writeChunk << " and read " << c.readChunk << " at a time";
}

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FileRoundTrip, ReadsBackWhatWasWritten)
{
    const RoundTrip& c = GetParam();
    ScratchDir dir;
    const std::string path = dir / "data.bin";
    const std::string bytes = Pattern(c.size);

    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    // The last chunk is whatever is left: 65537 bytes written 65536 at a time go out as 65536 and
    // then 1.
    for (std::size_t at = 0; at < bytes.size(); at += c.writeChunk) {
        const std::size_t n = std::min(c.writeChunk, bytes.size() - at);
        ASSERT_TRUE(out.Write(bytes.data() + at, static_cast<UINT>(n)));
    }
    EXPECT_EQ(out.GetLength(), bytes.size());
    ASSERT_TRUE(out.Close());
    // Another reader checks the file before CFile reads it back, so a write error and a read error
    // are told apart.
    ASSERT_EQ(ReadWholeFile(path), bytes);

    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
    std::string back;
    std::vector<char> chunk(c.readChunk);
    // Reading stops at the first short read; a read that fills the chunk goes on, so 65536 bytes
    // read 65536 at a time take a second read that returns 0, and an empty file stops at once.
    for (;;) {
        const UINT got = in.Read(chunk.data(), static_cast<UINT>(chunk.size()));
        back.append(chunk.data(), got);
        if (got < chunk.size())
            break;
    }
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(in.Close());
}

// Sizes run from empty to past 300000, on both sides of 65536, with chunks from one byte up to the
// whole file.
INSTANTIATE_TEST_SUITE_P(Sizes, FileRoundTrip,
                         ::testing::Values(RoundTrip{0, 1, 1}, RoundTrip{1, 1, 1}, RoundTrip{131072, 2, 1},
                                           RoundTrip{65535, 1, 3}, RoundTrip{65536, 7, 65536},
                                           RoundTrip{65537, 65536, 1}, RoundTrip{300001, 100000, 70000},
                                           RoundTrip{200000, 200000, 200000}),
                         [](const ::testing::TestParamInfo<RoundTrip>& p) {
                             // Builds names such as Size65535Write1Read3, unique for each case and
                             // made only of letters and digits, as gtest needs.
                             return "Size" + std::to_string(p.param.size) + "Write" +
                                    std::to_string(p.param.writeChunk) + "Read" + std::to_string(p.param.readChunk);
                         });

TEST(File, SmallWritesStayInMemoryUntilClose)
{
    ScratchDir dir;
    const std::string path = dir / "small.bin";
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    // A thousand one-byte writes: GetLength counts them while the file on disk is still empty.
    for (int i = 0; i < 1000; ++i) {
        const char byte = static_cast<char>(i);
        ASSERT_TRUE(out.Write(&byte, 1));
    }
    EXPECT_EQ(SizeOnDisk(path), 0);  // nothing has gone to the system yet
    EXPECT_EQ(out.GetLength(), 1000u);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(SizeOnDisk(path), 1000);
}

TEST(File, SmallReadsComeFromTheBuffer)
{
    ScratchDir dir;
    const std::string path = dir / "source.bin";
    WriteWholeFile(path, "abcdef");
    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
    char ch = 0;
    ASSERT_EQ(in.Read(&ch, 1), 1u);
    EXPECT_EQ(ch, 'a');
    // Emptying the file behind the reader's back shows whether the next bytes are still asked
    // of the system.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    std::string rest(5, '\0');
    // Five bytes still arrive after the truncation, so the first one-byte read must have taken all
    // six into the buffer.
    EXPECT_EQ(in.Read(rest.data(), 5), 5u);
    EXPECT_EQ(rest, "bcdef");
}

TEST(File, DestructorWritesOutWhatIsBuffered)
{
    ScratchDir dir;
    const std::string path = dir / "scoped.bin";
    {
        // Leaving this scope without Close must still put the three bytes in the file.
        CFile out;
        ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(out.Write("xyz", 3));
    }
    EXPECT_EQ(ReadWholeFile(path), "xyz");
}

TEST(File, SeekPastTheEndThenWriteExtendsWithZeros)
{
    ScratchDir dir;
    const std::string path = dir / "sparse.bin";
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("0123456789", 10));
    // Seek returns the new position; the write there leaves 199990 zero bytes between the tenth
    // byte and X, 200001 bytes in all.
    EXPECT_EQ(out.Seek(200000, CFile::begin), 200000u);
    ASSERT_TRUE(out.Write("X", 1));
    EXPECT_EQ(out.GetLength(), 200001u);
    ASSERT_TRUE(out.Close());

    std::string expected = "0123456789" + std::string(200000 - 10, '\0') + "X";
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(File, SeekBackOverwritesInPlace)
{
    ScratchDir dir;
    const std::string path = dir / "overwrite.bin";
    const std::string big = Pattern(150000);
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write(big.data(), static_cast<UINT>(big.size())));
    // Inside what is still buffered, and far behind it.
    EXPECT_EQ(out.Seek(-3, CFile::end), 149997u);
    ASSERT_TRUE(out.Write("ABC", 3));
    EXPECT_EQ(out.Seek(5, CFile::begin), 5u);
    ASSERT_TRUE(out.Write("de", 2));
    // After de is written at 5 the position is 7, and one more step lands at 8.
    EXPECT_EQ(out.Seek(1, CFile::current), 8u);
    ASSERT_TRUE(out.Write("f", 1));
    // Overwriting inside the file does not change its length.
    EXPECT_EQ(out.GetLength(), 150000u);
    ASSERT_TRUE(out.Close());

    std::string expected = big;
    expected.replace(149997, 3, "ABC");
    expected.replace(5, 2, "de");
    expected.replace(8, 1, "f");
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(File, SeekBeforeTheStartIsRefused)
{
    ScratchDir dir;
    const std::string path = dir / "seek.bin";
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("abc", 3));
    // A seek before byte 0 is refused: the position stays 3 and Failed stays false, so the next
    // write appends.
    EXPECT_EQ(out.Seek(-4, CFile::current), 3u);
    EXPECT_EQ(out.Seek(-1, CFile::begin), 3u);
    EXPECT_FALSE(out.Failed());
    EXPECT_TRUE(out.Write("d", 1));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), "abcd");
}

TEST(File, ReadWriteModeMixesTransfers)
{
    ScratchDir dir;
    const std::string path = dir / "mixed.bin";
    WriteWholeFile(path, "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite));
    char head[3] = {};
    ASSERT_EQ(file.Read(head, 3), 3u);
    EXPECT_EQ(std::string(head, 3), "012");
    // The write lands where the read stopped, so ab replaces 34, and the next read goes on at 5
    // and gets the five bytes left.
    ASSERT_TRUE(file.Write("ab", 2));
    char tail[10] = {};
    EXPECT_EQ(file.Read(tail, 10), 5u);
    EXPECT_EQ(std::string(tail, 5), "56789");
    file.SeekToBegin();
    char all[10] = {};
    ASSERT_EQ(file.Read(all, 10), 10u);
    EXPECT_EQ(std::string(all, 10), "012ab56789");
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(path), "012ab56789");
}

TEST(File, ShortReadAtTheEnd)
{
    ScratchDir dir;
    const std::string path = dir / "five.bin";
    WriteWholeFile(path, "12345");
    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
    char buffer[10] = {};
    EXPECT_EQ(in.Read(buffer, 10), 5u);
    // At the end a read returns 0; after seeking to 3, the two bytes left come back.
    EXPECT_EQ(in.Read(buffer, 10), 0u);
    EXPECT_EQ(in.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(in.Read(buffer, 10), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    EXPECT_FALSE(in.Failed());  // the end of a file is no failure
    EXPECT_TRUE(in.Close());
}

TEST(File, ModeCreateTruncates)
{
    ScratchDir dir;
    const std::string path = dir / "old.bin";
    WriteWholeFile(path, std::string(5000, 'x'));
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("new", 3));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), "new");
}

#ifndef _WIN32  // pipes, devices, sockets, links and file size limits as Linux has them
// A full disk, as a file size limit shows it (that stops root too).
TEST(File, FullDiskFailureIsReportedAndSticky)
{
    ScratchDir dir;
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    CFile out;
    ASSERT_TRUE(out.Open((dir / "full.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(out.Write("a", 1));  // still in the buffer: nothing has failed yet
    const std::string block(70000, 'b');
    // The 70000-byte write goes out to the system and meets the 1000-byte limit.
    EXPECT_FALSE(out.Write(block.data(), static_cast<UINT>(block.size())));
    EXPECT_TRUE(out.Failed());
    // Once failed, even a one-byte write is refused, and Close reports the failure.
    EXPECT_FALSE(out.Write("c", 1));
    EXPECT_FALSE(out.Close());
    EXPECT_FALSE(out.Failed());  // a closed file starts afresh
}

TEST(File, FailureOnlyAtCloseIsReported)
{
    ScratchDir dir;
    // Two bytes fit the buffer, so Write succeeds; only Close puts them out and meets the one-byte
    // limit.
    FileSizeLimit limit(1);
    ASSERT_TRUE(limit.Active());
    CFile out;
    ASSERT_TRUE(out.Open((dir / "full.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(out.Write("ab", 2));
    EXPECT_FALSE(out.Close());
}

TEST(File, FlushPutsTheBufferOutAndReportsAFailure)
{
    ScratchDir dir;
    const std::string path = dir / "flushed.bin";
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("abc", 3));
    EXPECT_EQ(SizeOnDisk(path), 0);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(SizeOnDisk(path), 3);
    EXPECT_TRUE(out.Close());

    // Reopened with modeCreate under a two-byte limit, the three buffered bytes fail at Flush, and
    // Close reports the failure as well.
    FileSizeLimit limit(2);
    ASSERT_TRUE(limit.Active());
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("abc", 3));
    EXPECT_FALSE(out.Flush());
    EXPECT_FALSE(out.Close());
}

TEST(File, SameFileComparesFilesNotSpellings)
{
    ScratchDir dir;
    WriteWholeFile(dir / "a.hex", "a");
    WriteWholeFile(dir / "other", "a");
    std::filesystem::create_symlink("a.hex", dir / "link");
    std::filesystem::create_hard_link(dir / "a.hex", dir / "hard");
    const std::string a = dir / "a.hex";
    // Matches go by the file, not the name: a dot in the path, a symbolic link and a hard link all
    // name a.hex, while a file with the same contents does not; a missing file matches nothing,
    // not even itself, and a null name matches nothing.
    EXPECT_TRUE(CFile::SameFile(a.c_str(), (dir / "./a.hex").c_str()));
    EXPECT_TRUE(CFile::SameFile(a.c_str(), (dir / "link").c_str()));
    EXPECT_TRUE(CFile::SameFile(a.c_str(), (dir / "hard").c_str()));
    EXPECT_FALSE(CFile::SameFile(a.c_str(), (dir / "other").c_str()));
    EXPECT_FALSE(CFile::SameFile(a.c_str(), (dir / "missing").c_str()));
    EXPECT_FALSE(CFile::SameFile((dir / "missing").c_str(), (dir / "missing").c_str()));
    EXPECT_FALSE(CFile::SameFile(a.c_str(), nullptr));

    CFile in;
    // An unopened CFile is not the same file as anything.
    EXPECT_FALSE(in.IsSameFile(a.c_str()));
    ASSERT_TRUE(in.Open((dir / "link").c_str(), CFile::modeRead));
    EXPECT_TRUE(in.IsSameFile(a.c_str()));
    EXPECT_TRUE(in.IsSameFile((dir / "hard").c_str()));
    EXPECT_FALSE(in.IsSameFile((dir / "other").c_str()));
    EXPECT_FALSE(in.IsSameFile((dir / "missing").c_str()));
}

// Only regular files open; a named pipe is refused without waiting for its other end, in either
// direction, and a device or a socket is refused too.
TEST(File, OnlyRegularFilesOpenAndNothingWaits)
{
    ScratchDir dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string socketPath = dir / "socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so the path keeps a terminating zero only if it is shorter than
    // sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        UINT flags;
    };
    // A pipe in each mode, devices for reading, writing and creating, and a bound socket.
    const std::vector<Case> cases = {
        {pipe, CFile::modeRead},
        {pipe, CFile::modeWrite},
        {pipe, CFile::modeCreate | CFile::modeWrite},
        {"/dev/null", CFile::modeRead},
        {"/dev/full", CFile::modeWrite},
        {"/dev/zero", CFile::modeCreate | CFile::modeWrite},
        {socketPath, CFile::modeRead},
    };
    // waited tells whether the pipe had to be released for the opens below to finish.
    const bool waited = PipeHadToBeReleased(pipe, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            CFile file;
            EXPECT_FALSE(file.Open(c.path.c_str(), c.flags));
            EXPECT_FALSE(file.IsOpen());
        }
    });
    ::close(sock);
    EXPECT_FALSE(waited) << "an open waited for the pipe's other end";
    // The refused modeCreate left the pipe in place, still a pipe.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}
#endif

TEST(File, WritingAFileOpenedForReadingFails)
{
    ScratchDir dir;
    const std::string path = dir / "ro.bin";
    WriteWholeFile(path, "keep");
    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
    // A file opened for reading refuses writes, marks itself failed and makes Close fail, and its
    // contents stay.
    EXPECT_FALSE(in.Write("x", 1));
    EXPECT_TRUE(in.Failed());
    EXPECT_FALSE(in.Close());
    EXPECT_EQ(ReadWholeFile(path), "keep");
}

TEST(File, OpenFailures)
{
    ScratchDir dir;
    WriteWholeFile(dir / "plain", "p");
    struct Case {
        std::string path;
        UINT flags;
    };
    // modeReadWrite does not create a missing file, and none of a folder, a child of a regular
    // file, a child of a missing folder or an empty name opens.
    const std::vector<Case> cases = {
        {dir / "missing.hex", CFile::modeRead},
        {dir / "missing.hex", CFile::modeReadWrite},
        {dir.Path().string(), CFile::modeRead},
        {dir.Path().string(), CFile::modeCreate | CFile::modeWrite},
        {dir / "plain/child.bin", CFile::modeCreate | CFile::modeWrite},
        {dir / "no-such-folder/child.bin", CFile::modeCreate | CFile::modeWrite},
        {"", CFile::modeRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags));
        EXPECT_FALSE(file.IsOpen());
        char byte = 0;
        // A CFile whose Open failed reads nothing.
        EXPECT_EQ(file.Read(&byte, 1), 0u);
    }
    CFile file;
    EXPECT_FALSE(file.Open(nullptr, CFile::modeRead));
}

TEST(File, Remove)
{
    ScratchDir dir;
    const std::string path = dir / "gone.bin";
    WriteWholeFile(path, "x");
    // Remove deletes the file, so stat fails afterwards; a second Remove of the same name fails.
    EXPECT_TRUE(CFile::Remove(path.c_str()));
    EXPECT_EQ(SizeOnDisk(path), -1);
    EXPECT_FALSE(CFile::Remove(path.c_str()));
}

}  // namespace
