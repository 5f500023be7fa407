// What a script can trust kovractl with, one row per way it once failed: no command harms an
// input, a huge file costs neither memory nor time, every write is checked (stdout included), and
// each failure is one line under kovractl's name with one exit code per situation.
#include "Kovractl.h"
#include "ModelLine.h"

#include "FileFaults.h"
#include "HexText.h"
#include "ImageTestSupport.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

const std::string kHex = HexRecord(0, 0, {1, 2, 3, 4}) + HexEnd();

// The COD image of data under the first key of a run.
std::string CodOf(const std::string& data)
{
    const std::vector<std::uint8_t> key = SequenceLowBytes(256);
    std::string cod(key.begin(), key.end());
    for (std::size_t j = 0; j < data.size(); ++j)
        cod += static_cast<char>(static_cast<std::uint8_t>(data[j]) + key[j % 256]);
    return cod;
}

// What stands in the folder m/ for the outputs of a row.
enum class Folder {
    Plain,
    Full,          // a file system of 64 KiB: a BIN image (128 KiB) does not fit
    Brimful,       // the same, filled up: not one byte more fits
    ReadOnly,      // a read-only mount
    NoPermission,  // mode 0555, and kovractl run as an ordinary user when the test runs as root
};

// Where kovractl's stdout goes.
enum class Stdout {
    Pipe,          // read by the test
    DevFull,       // /dev/full: every write fails with ENOSPC
    ClosedPipe,    // a pipe whose reading end is closed, with SIGPIPE ignored
    AppendsToCod,  // ">> X.cod": the COD image the command reads
};

struct Row {
    const char* name;
    std::vector<std::string> args;  // "{d}" stands for the scratch folder, "{port}" for the model's line
    int exitCode;
    std::string err{};  // part of the one line on stderr; empty when nothing may be said
    Stdout out = Stdout::Pipe;
    Folder folder = Folder::Plain;
    std::vector<std::string> absent{};  // names under {d} that nothing may be made under
    std::string stdoutIs{};             // given: what stdout must carry; "*" for anything
    double maxSeconds = 0;              // given: the run ends within this
    long maxResidentKb = 0;             // given: the child's resident memory stays under this
};

// The files every row starts from, with their bytes, so that each can be checked afterwards.
class Files {
public:
    Files()
    {
        Put("X.cod", CodOf("\x01\x02\x03\x04"));
        Put("Y.hex", kHex);
        Put("junk.hex", std::string("\x7F"
                                    "ELF\x02\x01\x01",
                                    7) +
                            std::string(20000, 'q'));
        Put("W.cod", CodOf(std::string(200000, '\x5A')));
        fs::create_symlink("X.cod", m_dir / "L.cod");
        fs::create_hard_link(m_dir / "X.cod", m_dir / "H.cod");
        fs::create_directory_symlink(m_dir.Path(), m_dir / "here");
        // The same source under the names of its images, in a folder of its own.
        fs::create_directory(m_dir / "o");
        Put("o/a.bin", kHex);
        Put("o/a.cod", kHex);
        // An image name that leads, through a link, to the other image's name, not made yet.
        fs::create_directory(m_dir / "n");
        Put("n/fw.hex", kHex);
        fs::create_symlink("fw.bin", m_dir / "n/fw.cod");
        // 2 GiB that take no room on the disk.
        const int big = open((m_dir / "big.cod").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (big < 0 || ftruncate(big, 2LL << 30) != 0)
            throw std::runtime_error("sparse file");
        close(big);
    }

    const ScratchDir& Dir() const { return m_dir; }

    // Every file made above still holds what it was given.
    void ExpectUnchanged() const
    {
        for (const auto& [name, bytes] : m_files)
            EXPECT_EQ(ReadWholeFile(m_dir / name), bytes) << name << " was changed";
        EXPECT_TRUE(fs::is_symlink(m_dir / "L.cod"));
        EXPECT_TRUE(fs::is_symlink(m_dir / "n/fw.cod"));
        EXPECT_EQ(fs::file_size(m_dir / "big.cod"), 2ULL << 30);
    }

    void Put(const std::string& name, const std::string& bytes)
    {
        WriteWholeFile(m_dir / name, bytes);
        m_files[name] = bytes;
    }

private:
    ScratchDir m_dir;
    std::map<std::string, std::string> m_files;
};

std::string Expand(std::string word, const std::string& dir, const std::string& port)
{
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{d}", dir}, {"{port}", port}})
        for (std::size_t at = word.find(from); at != std::string::npos; at = word.find(from, at + to.size()))
            word.replace(at, from.size(), to);
    return word;
}

// The folder m/ as the row wants it, with a HEX source in it; empty, or why it cannot be had here.
class OutputFolder {
public:
    OutputFolder(Files& files, Folder folder)
    {
        const ScratchDir& dir = files.Dir();
        switch (folder) {
        case Folder::Plain:
            fs::create_directory(dir / "m");
            break;
        case Folder::Full:
        case Folder::Brimful:
            m_disk = std::make_unique<SmallDisk>(dir / "m", 64 * 1024);
            m_error = m_disk->Error();
            if (m_error.empty() && folder == Folder::Brimful)
                WriteWholeFile(dir / "m/filler", std::string(64 * 1024, 'f'));
            break;
        case Folder::ReadOnly:
            fs::create_directory(dir / "m-files");
            WriteWholeFile(dir / "m-files/a.hex", kHex);
            m_view = std::make_unique<ReadOnlyView>(dir / "m-files", dir / "m");
            m_error = m_view->Error();
            return;
        case Folder::NoPermission:
            fs::create_directory(dir / "m");
            WriteWholeFile(dir / "m/a.hex", kHex);
            fs::permissions(dir.Path(), fs::perms(0755));
            fs::permissions(dir / "m", fs::perms(0555));
            m_locked = dir / "m";
            // Root writes wherever it likes: the run is an ordinary user's.
            if (geteuid() == 0)
                m_wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            return;
        }
        if (m_error.empty())
            WriteWholeFile(dir / "m/a.hex", kHex);
    }

    ~OutputFolder()
    {
        // Back to a folder whose files its owner may remove.
        if (!m_locked.empty())
            fs::permissions(m_locked, fs::perms(0755));
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    const std::string& Error() const { return m_error; }
    const std::vector<std::string>& Wrapper() const { return m_wrapper; }

private:
    fs::path m_locked;
    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<ReadOnlyView> m_view;
    std::vector<std::string> m_wrapper;
    std::string m_error;
};

// Where stdout goes for the row; closed when the run is over.
class StdoutEnd {
public:
    StdoutEnd(Stdout out, const Files& files)
    {
        switch (out) {
        case Stdout::Pipe:
            break;
        case Stdout::DevFull:
            m_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
            break;
        case Stdout::ClosedPipe: {
            int ends[2];
            if (pipe2(ends, O_CLOEXEC) == 0) {
                close(ends[0]);
                m_fd = ends[1];
            }
            break;
        }
        case Stdout::AppendsToCod:
            m_fd = open((files.Dir() / "X.cod").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            break;
        }
    }
    ~StdoutEnd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    StdoutEnd(const StdoutEnd&) = delete;
    StdoutEnd& operator=(const StdoutEnd&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class Trust : public testing::TestWithParam<Row> {};

}  // namespace

TEST_P(Trust, RowHasItsNewOutcome)
{
    const Row& row = GetParam();
    Files files;
    OutputFolder folder(files, row.folder);
    if (!folder.Error().empty())
        GTEST_SKIP() << "this machine cannot make the folder the row needs: " << folder.Error();
    ModelLine line;
    StdoutEnd out(row.out, files);

    std::vector<std::string> args;
    for (const std::string& word : row.args)
        args.push_back(Expand(word, files.Dir().Path().string(), line.Path()));
    RunOptions options;
    options.stdoutFd = out.Fd();
    options.ignoreSigpipe = row.out == Stdout::ClosedPipe;
    options.workingDirectory = files.Dir().Path().string();
    options.wrapper = folder.Wrapper();
    const RunResult run = RunKovractl(args, options);

    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    if (row.err.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        ASSERT_EQ(lines.size(), 1u) << "one line per failure:\n" << run.err;
        EXPECT_EQ(lines[0].rfind("kovractl: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(row.err), std::string::npos) << lines[0];
    }
    if (row.stdoutIs != "*" && (!row.stdoutIs.empty() || row.out == Stdout::Pipe)) {
        EXPECT_EQ(run.out, row.stdoutIs);
    }
    for (const std::string& name : row.absent)
        EXPECT_FALSE(fs::exists(fs::symlink_status(files.Dir() / name))) << name << " was made";
    if (row.maxSeconds > 0) {
        EXPECT_LT(run.seconds, row.maxSeconds);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the shadow memory, not the program, decides the resident size.
    if (row.maxResidentKb > 0) {
        EXPECT_LT(run.maxResidentKb, row.maxResidentKb);
    }
#endif
    files.ExpectUnchanged();
    if (row.args.front() == "write" && row.exitCode == 64) {
        EXPECT_EQ(line.model.GetCounters().bytesReceived, 0u) << "nothing reached the device";
    }
}

namespace {

const std::string kImage("\x01\x02\x03\x04", 4);
const std::string kDiskFull = "no space left on device";

std::vector<Row> Rows()
{
    return {
        // 1: the journal is the image, by name, by link, as a HEX source.
        {"1_JournalIsTheCodImage",
         {"write", "X.cod", "--port", "{port}", "--journal", "X.cod"},
         64,
         "--journal X.cod is the same file as the image X.cod"},
        {"1_JournalIsTheHexSource",
         {"write", "Y.hex", "--port", "{port}", "--journal", "{d}/Y.hex"},
         64,
         "is the same file as the image Y.hex"},
        {"1_JournalIsALinkToTheImage",
         {"write", "X.cod", "--port", "{port}", "--journal", "L.cod"},
         64,
         "--journal L.cod is the same file as the image X.cod"},
        {"1_JournalIsAHardLinkToTheImage",
         {"write", "H.cod", "--port", "{port}", "--journal", "X.cod"},
         64,
         "--journal X.cod is the same file as the image H.cod"},
        // 2: decode over its own image.
        {"2_DecodeOverItself", {"decode", "X.cod", "-o", "X.cod"}, 64, "-o X.cod is the same file as the COD image"},
        {"2_DecodeOverALinkToItself", {"decode", "X.cod", "-o", "L.cod"}, 64, "-o L.cod is the same file"},
        {"2_DecodeOverItselfThroughAFolderLink", {"decode", "X.cod", "-o", "here/X.cod"}, 64, "is the same file"},
        {"2_DecodeAppendedToItself",
         {"decode", "X.cod"},
         64,
         "standard output is the same file as the COD image X.cod",
         Stdout::AppendsToCod},
        {"2_ImagesThatWouldBeOneNewFile",
         {"convert", "n/fw.hex"},
         64,
         "the COD image n/fw.cod is the same file as the BIN image n/fw.bin",
         Stdout::Pipe,
         Folder::Plain,
         {"n/fw.bin"}},
        // 3: a huge file is refused at once, without taking it in.
        {"3_DecodeOfTwoGiB",
         {"decode", "big.cod", "-o", "o.bin"},
         65,
         "big.cod: not a COD image: 2147483648 bytes",
         Stdout::Pipe,
         Folder::Plain,
         {"o.bin"},
         "",
         1.0,
         20 * 1024},
        {"3_DecodeOfTwoGiBToStdout",
         {"decode", "big.cod"},
         65,
         "longer than its key",
         Stdout::Pipe,
         Folder::Plain,
         {},
         "",
         1.0,
         20 * 1024},
        {"3_VerifyOfTwoGiB",
         {"verify", "big.cod", "Y.hex"},
         65,
         "big.cod: not a COD image: 2147483648 bytes",
         Stdout::Pipe,
         Folder::Plain,
         {},
         "",
         1.0,
         20 * 1024},
        // 6: stdout that takes nothing.
        {"6_StatusIntoAFullDisk", {"status", "--port", "{port}"}, 74, "standard output: " + kDiskFull, Stdout::DevFull},
        {"6_StatusJsonIntoAFullDisk",
         {"status", "--port", "{port}", "--json"},
         74,
         "standard output: " + kDiskFull,
         Stdout::DevFull},
        {"6_WatchIntoAFullDiskEnds",
         {"status", "--port", "{port}", "--watch"},
         74,
         "standard output: " + kDiskFull,
         Stdout::DevFull},
        {"6_PortsIntoAFullDisk", {"ports"}, 74, "standard output: " + kDiskFull, Stdout::DevFull},
        {"6_VerifyIntoAFullDisk", {"verify", "X.cod", "Y.hex"}, 74, "standard output: " + kDiskFull, Stdout::DevFull},
        {"6_DecodeIntoAFullDisk", {"decode", "X.cod", "-o", "-"}, 74, "standard output: " + kDiskFull, Stdout::DevFull},
        {"6_HelpIntoAFullDisk", {"--help"}, 74, "standard output: " + kDiskFull, Stdout::DevFull},
        {"6_PortsIntoAClosedPipe", {"ports"}, 74, "standard output: broken pipe", Stdout::ClosedPipe},
        {"6_DecodeIntoAClosedPipe", {"decode", "W.cod"}, 74, "standard output: broken pipe", Stdout::ClosedPipe},
        // 7: outputs that fail say why, with the code of the situation.
        {"7_BinOnAFullDisk",
         {"convert", "m/a.hex"},
         74,
         "m/a.bin: " + kDiskFull,
         Stdout::Pipe,
         Folder::Full,
         {"m/a.bin", "m/a.cod"}},
        {"7_DecodeOnAFullDisk",
         {"decode", "W.cod", "-o", "m/w.bin"},
         74,
         "m/w.bin: " + kDiskFull,
         Stdout::Pipe,
         Folder::Full,
         {"m/w.bin"}},
        {"7_BinOnAReadOnlyDisk",
         {"convert", "m/a.hex"},
         73,
         "m/a.bin: read-only file system",
         Stdout::Pipe,
         Folder::ReadOnly,
         {"m/a.bin", "m/a.cod"}},
        {"7_DecodeOnAReadOnlyDisk",
         {"decode", "X.cod", "-o", "m/x.bin"},
         73,
         "m/x.bin: read-only file system",
         Stdout::Pipe,
         Folder::ReadOnly,
         {"m/x.bin"}},
        {"7_BinWithoutPermission",
         {"convert", "m/a.hex"},
         73,
         "m/a.bin: permission denied",
         Stdout::Pipe,
         Folder::NoPermission,
         {"m/a.bin", "m/a.cod"}},
        {"7_DecodeWithoutPermission",
         {"decode", "X.cod", "-o", "m/x.bin"},
         73,
         "m/x.bin: permission denied",
         Stdout::Pipe,
         Folder::NoPermission,
         {"m/x.bin"}},
        {"7_JournalOnAFullDisk",
         {"write", "X.cod", "--port", "{port}", "--json", "--journal", "m/j.log"},
         74,
         "m/j.log: lines of the journal could not be written: " + kDiskFull,
         Stdout::Pipe,
         Folder::Brimful,
         {},
         "*"},
        // 8: a file that is not HEX is one line.
        {"8_NotHexIsOneLine",
         {"convert", "junk.hex"},
         65,
         "junk.hex:1: not in Intel HEX format",
         Stdout::Pipe,
         Folder::Plain,
         {"junk.bin", "junk.cod"}},
        {"8_NotHexToVerifyIsOneLine", {"verify", "X.cod", "junk.hex"}, 65, "junk.hex:1: not in Intel HEX format"},
        // 11: an image over its own source is one situation, whichever image it is.
        {"11_BinOverTheSource", {"convert", "o/a.bin"}, 64, "the BIN image o/a.bin is the same file as the HEX source"},
        {"11_CodOverTheSource", {"convert", "o/a.cod"}, 64, "the COD image o/a.cod is the same file as the HEX source"},
        // 12: "-" is stdout.
        {"12_DashIsStdout", {"decode", "X.cod", "-o", "-"}, 0, "", Stdout::Pipe, Folder::Plain, {"-"}, kImage},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, Trust, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
