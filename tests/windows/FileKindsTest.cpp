// CFile and CAtomicFile on the system's own file calls: a file is known by its volume and index,
// only files on a disk open, and a replacement shows the old file or the whole new one.
#include "platform/afx/AtomicFile.h"
#include "platform/afx/File.h"
#include "NamedPipe.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <process.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Counts only the folder's direct entries, not recursively; the tests use it to show that no
// temporary file is left beside a target.
std::size_t EntriesIn(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

// The comparison is by file identity: a different case, backslashes with a "." step, and a hard
// link all name the same file. A separate file with equal contents differs, and a missing file
// matches nothing, not even itself.
TEST(FileOnWindows, SameFileComparesFilesNotSpellings)
{
    ScratchDir dir;
    WriteWholeFile(dir / "a.hex", "a");
    WriteWholeFile(dir / "other", "a");
    std::filesystem::create_hard_link(dir.Path() / "a.hex", dir.Path() / "hard");
    const std::string a = dir / "a.hex";
    const std::string backslashed = dir.Path().string() + "\\.\\A.HEX";
    EXPECT_TRUE(CFile::SameFile(a.c_str(), backslashed.c_str()));
    EXPECT_TRUE(CFile::SameFile(a.c_str(), (dir / "hard").c_str()));
    EXPECT_FALSE(CFile::SameFile(a.c_str(), (dir / "other").c_str()));
    EXPECT_FALSE(CFile::SameFile(a.c_str(), (dir / "missing").c_str()));
    EXPECT_FALSE(CFile::SameFile((dir / "missing").c_str(), (dir / "missing").c_str()));

    // An unopened CFile is the same as no file. Once opened through the hard link, it matches the
    // original name written another way.
    CFile in;
    EXPECT_FALSE(in.IsSameFile(a.c_str()));
    ASSERT_TRUE(in.Open((dir / "hard").c_str(), CFile::modeRead));
    EXPECT_TRUE(in.IsSameFile(backslashed.c_str()));
    EXPECT_FALSE(in.IsSameFile((dir / "other").c_str()));
}

// A folder, the null device, a console and a pipe are refused, and refusing the pipe does not
// wait for anything to connect to it.
TEST(FileOnWindows, OnlyFilesOnADiskOpenAndNothingWaits)
{
    ScratchDir dir;
    // The process id in the name keeps two test processes running at once from asking for the same
    // pipe.
    const NamedPipe pipe("kovra-test-" + std::to_string(_getpid()));
    ASSERT_TRUE(pipe.IsMade());
    struct Case {
        std::string path;
        UINT flags;
    };
    const std::vector<Case> cases = {
        {dir.Path().string(), CFile::modeRead},
        {"NUL", CFile::modeRead},
        {"NUL", CFile::modeCreate | CFile::modeWrite},
        {"CONOUT$", CFile::modeWrite},
        {pipe.Path(), CFile::modeRead},
    };
    // The whole loop must end within 5 s, so opening the pipe must not block waiting for a client.
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        // Each refused Open must also leave the object closed.
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(FileOnWindows, FlushPutsTheBufferOnTheDisk)
{
    ScratchDir dir;
    const std::string path = dir / "flushed.bin";
    CFile out;
    ASSERT_TRUE(out.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    // Three bytes stay in CFile's buffer, so the file still has size 0 on disk until Flush.
    ASSERT_TRUE(out.Write("abc", 3));
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "flushed.bin"), 0u);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "flushed.bin"), 3u);
    EXPECT_TRUE(out.Close());
}

// Writes go to a temporary beside the target, and the target keeps its old contents until Commit
// replaces them. Destroying an uncommitted file drops the temporary and leaves the target alone,
// and a target that does not yet exist can be made the same way.
TEST(AtomicFileOnWindows, NameShowsTheOldFileUntilCommitAndNoTemporaryStays)
{
    ScratchDir dir;
    const std::string path = dir / "fw.bin";
    WriteWholeFile(path, "old");
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(file.File().Write("new and longer", 14));
        EXPECT_EQ(ReadWholeFile(path), "old");
        // fw.bin plus the temporary.
        EXPECT_EQ(EntriesIn(dir.Path()), 2u) << "the temporary file sits beside the target";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadWholeFile(path), "new and longer");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(file.File().Write("lost", 4));
    }  // destroyed uncommitted
    // The four bytes written before destruction never reach fw.bin, and the temporary is gone.
    EXPECT_EQ(ReadWholeFile(path), "new and longer");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // No file of this name exists yet, so Commit makes it rather than replacing one.
    CAtomicFile fresh;
    ASSERT_TRUE(fresh.Open((dir / "new.cod").c_str()));
    ASSERT_TRUE(fresh.File().Write("cod", 3));
    ASSERT_TRUE(fresh.Commit());
    EXPECT_EQ(ReadWholeFile(dir / "new.cod"), "cod");
}

// A folder, a read-only file, the NUL device and a path through a missing folder are all refused
// at Open, before anything is written.
TEST(AtomicFileOnWindows, NamesThatStandForNoReplaceableFileAreRefused)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "folder.bin");
    WriteWholeFile(dir / "ro.bin", "kept");
    // The runtime shows a file without write permission as one with the system's read-only mark.
    std::filesystem::permissions(dir.Path() / "ro.bin", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    for (const std::string& path : {dir / "folder.bin", dir / "ro.bin", std::string("NUL"), dir / "no/such/x.bin"}) {
        SCOPED_TRACE(path);
        CAtomicFile file;
        EXPECT_FALSE(file.Open(path.c_str()));
    }
    // The refused read-only file keeps its contents.
    EXPECT_EQ(ReadWholeFile(dir / "ro.bin"), "kept");
    std::filesystem::permissions(dir.Path() / "ro.bin", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // Only folder.bin and ro.bin remain, so no refused Open left a temporary behind.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

}  // namespace
