// CAtomicFile on real files: the name shows the old file or the whole new one, never a part, and
// a name that stands for something other than a replaceable regular file is refused.
#include "platform/afx/AtomicFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Lists only the names directly inside folder, so any temporary file left beside the target makes
// the set differ from the expected one.
std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The Write result is ignored, so a failure during writing has to show in what Commit returns.
BOOL WriteAndCommit(CAtomicFile& file, const std::string& text)
{
    file.File().Write(text.data(), static_cast<UINT>(text.size()));
    return file.Commit();
}

TEST(AtomicFile, NewFileAppearsWhenCommittedWithTheUsualPermissions)
{
    ScratchDir dir;
    // Under a umask of 022 a new file comes out as 0644 from 0666, whatever umask the runner has;
    // the old mask is put back after Commit.
    const mode_t mask = ::umask(022);
    CAtomicFile file;
    ASSERT_TRUE(file.Open((dir / "new.bin").c_str()));
    EXPECT_EQ(file.GetTargetPath().str(), dir / "new.bin");
    ASSERT_TRUE(file.File().Write("whole", 5));
    EXPECT_FALSE(fs::exists(dir / "new.bin")) << "the name shows the file before it is complete";
    EXPECT_TRUE(file.Commit());
    ::umask(mask);
    EXPECT_EQ(ReadWholeFile(dir / "new.bin"), "whole");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"new.bin"});
    EXPECT_EQ(fs::status(dir / "new.bin").permissions(), static_cast<fs::perms>(0644));
}

TEST(AtomicFile, ExistingFileIsReplacedKeepingItsPermissions)
{
    ScratchDir dir;
    // The old file is far longer than its replacement, so a result of exactly new shows that
    // nothing of the old contents remains.
    WriteWholeFile(dir / "old.bin", std::string(100000, 'o'));
    // 0640 differs from the 0644 a new file gets in the test above, so finding it afterwards shows
    // the old mode was carried over.
    fs::permissions(dir / "old.bin", static_cast<fs::perms>(0640));
    CAtomicFile file;
    ASSERT_TRUE(file.Open((dir / "old.bin").c_str()));
    EXPECT_TRUE(WriteAndCommit(file, "new"));
    EXPECT_EQ(ReadWholeFile(dir / "old.bin"), "new");
    EXPECT_EQ(fs::status(dir / "old.bin").permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"old.bin"});
}

TEST(AtomicFile, AbandonedOrDestroyedFileLeavesTheOldOne)
{
    ScratchDir dir;
    WriteWholeFile(dir / "old.bin", "old");
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open((dir / "old.bin").c_str()));
        file.File().Write("new", 3);
        file.Abandon();
        EXPECT_FALSE(file.Commit());
    }
    {
        // Destroyed without Commit or Abandon, the file is given up the same way.
        CAtomicFile file;
        ASSERT_TRUE(file.Open((dir / "old.bin").c_str()));
        file.File().Write("new", 3);
    }
    EXPECT_EQ(ReadWholeFile(dir / "old.bin"), "old");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"old.bin"});
}

// A full disk, as a file size limit shows it: failing in the middle and failing at the very end
// are both reported, and the old file stays.
TEST(AtomicFile, FailedWriteLeavesTheOldFile)
{
    ScratchDir dir;
    WriteWholeFile(dir / "old.bin", "old");
    for (const std::size_t size : {std::size_t{10}, std::size_t{200000}}) {
        SCOPED_TRACE(size);
        CAtomicFile file;
        ASSERT_TRUE(file.Open((dir / "old.bin").c_str()));
        // Set after Open, so only the writing and the commit run under the five-byte limit, which
        // both sizes exceed.
        FileSizeLimit limit(5);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(WriteAndCommit(file, std::string(size, 'n')));
    }
    EXPECT_EQ(ReadWholeFile(dir / "old.bin"), "old");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"old.bin"});
}

TEST(AtomicFile, LinkKeepsItsPlaceAndItsTargetIsReplaced)
{
    ScratchDir dir;
    fs::create_directory(dir / "real");
    WriteWholeFile(dir / "real/image.bin", "old");
    // chain.bin leads to link.bin, which leads to real/image.bin, so Open must follow two links.
    fs::create_symlink("real/image.bin", dir / "link.bin");
    fs::create_symlink("link.bin", dir / "chain.bin");
    CAtomicFile file;
    ASSERT_TRUE(file.Open((dir / "chain.bin").c_str()));
    // GetTargetPath gives the canonical file at the end of the chain; that file is replaced while
    // both links stay links.
    EXPECT_EQ(file.GetTargetPath().str(), fs::canonical(dir / "real/image.bin").string());
    EXPECT_TRUE(WriteAndCommit(file, "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.bin"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "real/image.bin"), "new");
    EXPECT_EQ(Listing(dir / "real"), std::set<std::string>{"image.bin"});
}

TEST(AtomicFile, NamesThatStandForNoReplaceableFileAreRefused)
{
    ScratchDir dir;
    WriteWholeFile(dir / "plain", "p");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "device");
    fs::create_symlink("nowhere/x", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");
    const std::set<std::string> before = Listing(dir.Path());
    // In order: a folder, a pipe, a link to a device, a dangling link, a link to itself, a child
    // of a regular file, a child of a missing folder, a folder with a trailing slash, and an empty
    // name.
    for (const std::string& path : {dir / "folder", dir / "pipe", dir / "device", dir / "dangling", dir / "loop",
                                    dir / "plain/child", dir / "missing/child", dir / "folder/", std::string()}) {
        SCOPED_TRACE(path);
        CAtomicFile file;
        EXPECT_FALSE(file.Open(path.c_str()));
        EXPECT_FALSE(file.File().IsOpen());
    }
    CAtomicFile file;
    EXPECT_FALSE(file.Open(nullptr));
    // No refused Open created anything, neither in the scratch folder nor inside folder.
    EXPECT_EQ(Listing(dir.Path()), before);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// Read-only, as root meets it: a read-only mount (a file's mode bits do not stop root).
TEST(AtomicFile, ReadOnlyFolderIsRefused)
{
    ScratchDir dir;
    fs::create_directory(dir / "files");
    WriteWholeFile(dir / "files/old.bin", "old");
    // ro shows files through a read-only mount; where that cannot be set up, the test is skipped.
    ReadOnlyView view(dir / "files", dir / "ro");
    if (!view.Error().empty())
        GTEST_SKIP() << "no read-only mount here: " << view.Error();
    // Replacing an existing file and creating a new one are both refused at Open, and the files
    // behind the mount stay as they were.
    for (const char* name : {"ro/old.bin", "ro/new.bin"}) {
        SCOPED_TRACE(name);
        CAtomicFile file;
        EXPECT_FALSE(file.Open((dir / name).c_str()));
    }
    EXPECT_EQ(ReadWholeFile(dir / "files/old.bin"), "old");
    EXPECT_EQ(Listing(dir / "files"), std::set<std::string>{"old.bin"});
}

}  // namespace
