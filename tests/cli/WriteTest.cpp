// write as a production line runs it: the real kovractl against device models on pseudo-
// terminals paced as a 9600-baud line. What each model received, byte for byte, the exit code, the JSON outcome
// per port and the journal.
#include "Kovractl.h"
#include "ModelLine.h"
#include "WriteImages.h"

#include "ImageTestSupport.h"
#include "Pty.h"
#include "ScratchDir.h"

#include "device/PortSettings.h"
#include "image/CodImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using qk6120::Bytes;

namespace {

// Waits up to 3 s for the model to hold at least `expected` bytes, then returns everything it
// received. The outcome of the wait is not checked, so a short transfer shows up in the comparison
// that follows, with the bytes that did arrive.
Bytes ReceivedOnceSettled(qk6120::DeviceModel& model, std::size_t expected)
{
    model.WaitForBytesReceived(expected, 3s);
    return model.Received();
}

// Builds a Faults with only rejectBlock set. The cases below pair Reject(k) with k + 1 blocks sent
// and exit code 76.
qk6120::Faults Reject(int block)
{
    qk6120::Faults f;
    f.rejectBlock = block;
    return f;
}

// One row of the parameterised write test: the faults the model is given, and what the run must
// show for them.
struct WriteCase {
    const char* name;
    qk6120::Faults faults;
    int exitCode;
    // Counts the failing block as well, so Reject(117) sends 118 blocks. 0 means only the command
    // byte "W" went out, with no header.
    std::size_t blocksSent;    // blocks that go out before the write ends
    std::string result;        // the JSON outcome of the port, after its "port" member
    // These block lines sit between the run line and the result line, so the journal holds
    // journalLines + 2 lines.
    std::size_t journalLines;  // of blocks
    std::string ending;        // the journal's word for it
};

class WriteOnModel : public testing::TestWithParam<WriteCase> {};

}  // namespace

// Writes one image through the real tool to a single model line, then checks the bytes received,
// the JSON events and the journal against the case.
TEST_P(WriteOnModel, SendsTheImageAsFramedAndReportsTheOutcome)
{
    const WriteCase& c = GetParam();
    ScratchDir dir;
    // A fixed seed gives the same image every run, so the expected framing can be rebuilt with
    // Framed.
    const std::string cod = MakeCod(7);
    WriteWholeFile(dir / "6120fw.cod", cod);
    ModelLine line;
    line.model.SetFaults(c.faults);

    // --json puts one JSON event per line on stdout. --journal writes the text journal that is
    // checked at the end.
    const RunResult run =
        RunKovractl({"write", dir / "6120fw.cod", "--port", line.Path(), "--json", "--journal", dir / "journal.txt"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;

    // If the device never echoes, only the command byte goes out. Otherwise the model sees "W",
    // the header and each block with its sum; for 118 blocks that is 1 + 256 + 118 × 129 = 15479
    // bytes.
    const Bytes expected = c.blocksSent == 0 ? Bytes(1, 'W') : Framed(cod, c.blocksSent);
    EXPECT_EQ(ReceivedOnceSettled(line.model, expected.size()), expected);

    const std::vector<std::string> events = Lines(run.out);
    ASSERT_FALSE(events.empty()) << run.err;
    // rfind(prefix, 0) == 0 holds only when the string starts with the prefix.
    EXPECT_EQ(events.front().rfind("{\"event\":\"start\",\"port\":\"" + line.Path() + "\"", 0), 0u) << events.front();
    // The last event must be this port's result, with the case's fields exactly as given once its
    // time is taken out. Every event carries a time, which is checked next.
    EXPECT_EQ(WithoutTime(events.back()), "{\"event\":\"result\",\"port\":\"" + line.Path() + "\"," + c.result)
        << run.out;
    for (const std::string& event : events)
        EXPECT_NE(event.find(",\"time\":\"20"), std::string::npos) << event;
    const auto blockEvents = std::count_if(events.begin(), events.end(), [](const std::string& e) {
        return e.find("\"event\":\"block\"") != std::string::npos;
    });
    // A clean write reports all 240 blocks. A failed one reports only blocksSent − 1, because the
    // last block sent is the failing one. The max keeps the NoEcho case (0 sent) at 0 instead of
    // wrapping the unsigned subtraction.
    EXPECT_EQ(static_cast<std::size_t>(blockEvents),
              c.exitCode == 0 ? kBlocks : std::max<std::size_t>(c.blocksSent, 1) - 1)
        << "one per accepted block";

    // The run's line, a line per block sent, the port's result.
    const std::vector<std::string> journal = Lines(ReadWholeFile(dir / "journal.txt"));
    // ASSERT, not EXPECT, so that journal[1] and the other indexing below stay in range.
    ASSERT_EQ(journal.size(), c.journalLines + 2);
    EXPECT_EQ(journal.front().rfind("run time=20", 0), 0u) << journal.front();
    EXPECT_EQ(BlockLines(journal, line.Path()).size(), c.journalLines);
    if (c.journalLines > 0) {
        // The first block line is for block 0 and gives its sum in hex.
        EXPECT_EQ(journal[1].rfind(line.Path() + " block=0 sum=0x", 0), 0u) << journal[1];
        EXPECT_NE(journal[1].find(" time=20"), std::string::npos) << journal[1];
    }
    // The last line names how the write ended and the block it ended at.
    EXPECT_EQ(journal.back().rfind(line.Path() + " result=" + c.ending + " block=", 0), 0u) << journal.back();
}

// The cases reject the first, a middle and the last block. SilentAfterTheEcho shows "rejected" in
// JSON but "no-answer" in the journal. NoEcho keeps the model silent for "W" only, giving exit 69
// and nothing sent past the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOnModel,
    testing::Values(
        WriteCase{
            "Clean", {}, 0, kBlocks, "\"ok\":true,\"error\":null,\"block\":null,\"message\":null}", kBlocks, "written"},
        WriteCase{"RejectedAtBlock0", Reject(0), 76, 1,
                  "\"ok\":false,\"error\":\"rejected\",\"block\":0,\"message\":\"the device rejected block 0\"}", 1,
                  "rejected"},
        WriteCase{"RejectedAtBlock117", Reject(117), 76, 118,
                  "\"ok\":false,\"error\":\"rejected\",\"block\":117,\"message\":\"the device rejected block 117\"}",
                  118, "rejected"},
        WriteCase{"RejectedAtBlock239", Reject(239), 76, 240,
                  "\"ok\":false,\"error\":\"rejected\",\"block\":239,\"message\":\"the device rejected block 239\"}",
                  240, "rejected"},
        WriteCase{
            "SilentAfterTheEcho",
            [] {
                // The model echoes "W" and then stays quiet, so block 0 counts as sent and is the
                // block reported.
                qk6120::Faults f;
                f.silentAfterEcho = true;
                return f;
            }(),
            76, 1,
            "\"ok\":false,\"error\":\"rejected\",\"block\":0,\"message\":\"the device stopped answering at block 0\"}",
            1, "no-answer"},
        WriteCase{
            "NoEcho",
            [] {
                // commands limits the silence to "W"; other commands are unaffected.
                qk6120::Faults f;
                f.silent = true;
                f.commands = "W";
                return f;
            }(),
            69, 0,
            "\"ok\":false,\"error\":\"no-answer\",\"block\":null,\"message\":\"the device does not answer: no echo to "
            "\\\"W\\\"\"}",
            0, "no-answer"}),
    [](const testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

// The line hangs up partway through. The tool must end with an io error at the block where the
// line went, say "hang-up" on stderr, and neither wait out its reply limits nor busy-loop.
TEST(WriteHangUp, LineLostMidWriteEndsWithIoAtOnceWithoutSpinning)
{
    ScratchDir dir;
    const std::string cod = MakeCod(11);
    WriteWholeFile(dir / "6120fw.cod", cod);
    ModelLine line;
    qk6120::Faults faults;
    // Blocks 0 to 99 go through, and block 100 is where the error is reported.
    faults.hangUpAfterBlocks = 100;
    line.model.SetFaults(faults);

    const RunResult run = RunKovractl({"write", dir / "6120fw.cod", "--port", line.Path(), "--json"});
    EXPECT_EQ(run.exitCode, 74) << run.err;
    EXPECT_TRUE(line.model.IsHungUp());
    EXPECT_NE(run.out.find("\"error\":\"io\",\"block\":100,"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("hang-up"), std::string::npos) << run.err;
    // The hundred blocks take their line time (about 15 s); the model closes the line within its
    // second, and the tool must end soon after, not wait out reply limits or spin.
    const double lineSeconds = (1 + 256 + 100 * 129 + 101) * 11.0 / 9600;
    // Each byte takes 11 bit times at 9600 baud: (1 + 256 + 100 × 129 + 101) × 11 / 9600 ≈ 15.2 s.
    // The tool gets 3 s beyond that.
    EXPECT_LT(run.seconds, lineSeconds + 3.0);
    // Under 1 s of CPU across some 15 s of wall time rules out polling the dead line in a tight
    // loop.
    EXPECT_LT(run.cpuSeconds, 1.0);
}

// Each port that cannot be opened gives the expected exit code and error kind, names the port on
// stderr, and sends nothing to the held model.
TEST(WritePorts, PortsThatDoNotOpenSendNothingAndSayWhy)
{
    ScratchDir dir;
    WriteWholeFile(dir / "6120fw.cod", MakeCod(3));
    ModelLine held;
    // A second open holds the port, as another program would.
    const HANDLE holder =
        CreateFileA(held.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A share mode of 0 asks for the port alone, so the tool's own open of the held port must fail
    // as busy.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // A held port gives port-busy (75). A missing path, /dev/null and a directory each give
    // no-port (68).
    const struct {
        std::string port;
        int exitCode;
        std::string kind;
    } cases[] = {
        {held.Path(), 75, "port-busy"},
        {dir / "no-such-tty", 68, "no-port"},
        {"/dev/null", 68, "no-port"},
        {dir.Path().string(), 68, "no-port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const RunResult run = RunKovractl({"write", dir / "6120fw.cod", "--port", c.port, "--json"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find("\"error\":\"" + c.kind + "\""), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.port), std::string::npos) << run.err;
    }
    CloseHandle(holder);
    // The holder is closed first. Across all four attempts, not one byte reached the held model.
    EXPECT_EQ(held.model.GetCounters().bytesReceived, 0u);
}

// The profile lives in kovra.INI under XDG_CONFIG_HOME. It maps Com3 to the model's path, and the
// test expects kovra_port=2 to pick Com3 when --port is absent.
TEST(WritePorts, ComNamesAndTheRememberedPortFollowKovrasProfile)
{
    ScratchDir config;
    ScratchDir dir;
    const std::string cod = MakeCod(5);
    WriteWholeFile(dir / "6120fw.cod", cod);
    ModelLine line;
    WriteWholeFile(config / "kovra.INI", "[DATA]\nkovra_port=2\n[PORTS]\nCom3=" + line.Path() + "\n");
    RunOptions options;
    options.environment = {"XDG_CONFIG_HOME=" + config.Path().string()};

    const RunResult remembered = RunKovractl({"write", dir / "6120fw.cod"}, options);
    EXPECT_EQ(remembered.exitCode, 0) << remembered.err;
    // Without --json, the outcome is one plain line naming the port as the profile calls it.
    EXPECT_EQ(remembered.out, "Com3: written\n");
    const RunResult named = RunKovractl({"write", dir / "6120fw.cod", "--port", "Com3"}, options);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    // The model keeps one entry per write it took, and both runs must have delivered the whole
    // image.
    ASSERT_EQ(line.model.Writes().size(), 2u);
    for (const auto& write : line.model.Writes())
        EXPECT_EQ(write.Image(), Bytes(cod.begin(), cod.end()));
}

// Three ports are written in one run. The middle one rejects block 10, the run exits 76, and the
// other two still get every block and report ok.
TEST(WritePorts, ThreeAtOnceOneRejectingTheOthersSucceed)
{
    ScratchDir dir;
    const std::string cod = MakeCod(9);
    WriteWholeFile(dir / "6120fw.cod", cod);
    std::unique_ptr<ModelLine> lines[3];
    for (auto& l : lines)
        l = std::make_unique<ModelLine>();
    lines[1]->model.SetFaults(Reject(10));

    const RunResult run = RunKovractl({"write", dir / "6120fw.cod", "--port", lines[0]->Path(), "--port",
                                       lines[1]->Path(), "--port", lines[2]->Path(), "--json"});
    EXPECT_EQ(run.exitCode, 76) << run.err;
    for (int i : {0, 2}) {
        EXPECT_EQ(ReceivedOnceSettled(lines[i]->model, Framed(cod, kBlocks).size()), Framed(cod, kBlocks)) << i;
        EXPECT_NE(run.out.find("{\"event\":\"result\",\"port\":\"" + lines[i]->Path() + "\",\"ok\":true"),
                  std::string::npos)
            << run.out;
    }
    // Rejecting block 10 means blocks 0 to 10 went out: 11 framed blocks.
    EXPECT_EQ(ReceivedOnceSettled(lines[1]->model, Framed(cod, 11).size()), Framed(cod, 11));
    EXPECT_NE(run.out.find("{\"event\":\"result\",\"port\":\"" + lines[1]->Path() +
                           "\",\"ok\":false,\"error\":\"rejected\",\"block\":10,"),
              std::string::npos)
        << run.out;
}

// 300 bytes go in as Intel HEX records of 16 bytes, the last holding 12. The tool must build the
// same scrambled COD image as an open would, and leave no converted file beside the source.
TEST(WriteSources, HexSourceIsConvertedAsOpenWouldAndLeavesNothingBesideIt)
{
    ScratchDir dir;
    std::vector<std::uint8_t> data(300);
    // Data byte i is (i × 7 + 1) mod 256, so data[0] = 1 and data[37] = 4.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::string hex;
    for (std::size_t at = 0; at < data.size(); at += 16)
        hex += HexRecord(0, static_cast<unsigned>(at),
                         std::vector<std::uint8_t>(data.begin() + static_cast<long>(at),
                                                   data.begin() + static_cast<long>(std::min(at + 16, data.size()))));
    hex += HexEnd();
    WriteWholeFile(dir / "fw.hex", hex);
    ModelLine line;

    const RunResult run = RunKovractl({"write", dir / "fw.hex", "--port", line.Path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // ASSERT, so the dereference of LastWrite on the next line is valid.
    ASSERT_TRUE(line.model.LastWrite());
    const Bytes image = line.model.LastWrite()->Image();
    // A fresh process: the key is the first 256 values of the sequence, as the first Открыть of
    // a run draws it; the data follow it scrambled.
    const std::vector<std::uint8_t> key = SequenceLowBytes(256);
    ASSERT_EQ(image.size(), kHeader + kBlock * kBlocks);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + kHeader), Bytes(key.begin(), key.end()));
    for (std::size_t j = 0; j < data.size(); ++j)
        ASSERT_EQ(static_cast<std::uint8_t>(image[kHeader + j] - key[j % 256]), data[j]) << j;
    // After the run, the folder must hold the HEX source and nothing else.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"fw.hex"});
}

// A 255-byte COD is shorter than its 256-byte header, and it and the bad HEX exit 65. A missing
// file and a directory exit 66.
TEST(WriteSources, InputsThatAreNoImageSendNothing)
{
    ScratchDir dir;
    WriteWholeFile(dir / "short.cod", std::string(255, 'x'));
    WriteWholeFile(dir / "bad.hex", "this is not intel hex\r\n");
    ModelLine line;
    const struct {
        std::string file;
        int exitCode;
    } cases[] = {
        {dir / "short.cod", 65},
        {dir / "bad.hex", 65},
        {dir / "missing.cod", 66},
        {dir.Path().string(), 66},
    };
    for (const auto& c : cases) {
        const RunResult run = RunKovractl({"write", c.file, "--port", line.Path()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file << ": " << run.err;
    }
    // Across all four runs, no byte reached the model.
    EXPECT_EQ(line.model.GetCounters().bytesReceived, 0u);
}

// On a terminal, stderr shows a bar redrawn in place. Into a pipe, it gets plain lines at fixed
// steps with no escape codes.
TEST(WriteProgress, BarsOnATerminalPlainLinesIntoAPipe)
{
    ScratchDir dir;
    WriteWholeFile(dir / "6120fw.cod", MakeCod(13));
    ModelLine line;

    Pty terminal;
    ASSERT_TRUE(terminal.IsOpen());
    // The pseudo-terminal's slave side becomes the tool's stderr, so the tool sees a terminal.
    const int slave = open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    RunOptions onTerminal;
    onTerminal.stderrFd = slave;
    // The terminal is read as the write goes: a paced write redraws for half a minute, more than
    // a terminal holds unread.
    std::string shown;
    // Set by this thread once the run returns, and polled by the reader between 100 ms reads.
    // After that the reader makes one last 200 ms read for whatever is still buffered.
    std::atomic<bool> written{false};
    std::thread reader([&] {
        while (!written) {
            const Bytes bytes = terminal.Receive(1 << 16, 100);
            shown.append(bytes.begin(), bytes.end());
        }
        const Bytes rest = terminal.Receive(1 << 20, 200);
        shown.append(rest.begin(), rest.end());
    });
    const RunResult bars = RunKovractl({"write", dir / "6120fw.cod", "--port", line.Path()}, onTerminal);
    written = true;
    reader.join();
    close(slave);
    EXPECT_EQ(bars.exitCode, 0);
    // ESC [1A moves the cursor up one line, which is how the bar redraws in place.
    EXPECT_NE(shown.find("\x1b[1A"), std::string::npos) << "redrawn in place";
    EXPECT_NE(shown.find("240/240  100%"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[####"), std::string::npos) << shown;

    const RunResult plain = RunKovractl({"write", dir / "6120fw.cod", "--port", line.Path()});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << "no terminal codes into a pipe";
    std::vector<std::string> expected;
    // One line every 24 blocks, ten in all: "24/240 blocks (10%)" up to "240/240 blocks (100%)".
    for (int done = 24; done <= 240; done += 24)
        expected.push_back(line.Path() + ": " + std::to_string(done) + "/240 blocks (" +
                           std::to_string(done * 100 / 240) + "%)");
    EXPECT_EQ(Lines(plain.err), expected);
    EXPECT_EQ(plain.out, line.Path() + ": written\n");
}

// A signal during the write lets the block on the line finish, then ends the write in order: the
// JSON result and the journal say where it stopped, the scratch folder of the HEX source is gone,
// and the exit code names the signal.
TEST(WriteSignals, EndTheWriteAfterTheBlockOnTheLine)
{
    // Each exit code is 128 plus the signal number, for example SIGTERM (15) gives 143.
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    ScratchDir dir;
    std::string hex;
    // 4096 bytes in 256 records, each record filled with its own index.
    for (unsigned at = 0; at < 4096; at += 16)
        hex += HexRecord(0, at, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(at / 16)));
    hex += HexEnd();
    WriteWholeFile(dir / "fw.hex", hex);
    // TMPDIR points here, so any scratch folder left by the HEX conversion would show up in the
    // emptiness check below.
    std::filesystem::create_directory(dir / "tmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // A fresh model for each signal, so Received() counts only this run.
        ModelLine line;
        RunOptions options;
        options.environment = {"TMPDIR=" + (dir / "tmp")};
        // 2 s falls well inside a paced write of 240 blocks, (1 + 256 + 240 × 129) × 11 / 9600 ≈
        // 35.8 s.
        options.interruptAfterMs = 2000;
        options.interruptSignal = c.signal;
        const std::string journalPath = dir / ("journal-" + std::to_string(c.signal));

        const RunResult run =
            RunKovractl({"write", dir / "fw.hex", "--port", line.Path(), "--json", "--journal", journalPath}, options);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::vector<std::string> events = Lines(run.out);
        ASSERT_FALSE(events.empty());
        const std::string& result = events.back();
        EXPECT_NE(result.find("\"event\":\"result\""), std::string::npos) << result;
        EXPECT_NE(result.find("\"error\":\"interrupted\""), std::string::npos) << result;
        const std::vector<std::string> journal = Lines(ReadWholeFile(journalPath));
        const std::size_t blocks = BlockLines(journal, line.Path()).size();
        // At least the run line, one block, the interrupted line and the result line.
        ASSERT_GE(journal.size(), 4u);
        // Every block sent was answered before the write stopped: k blocks, then "at block k",
        // then the port's result.
        EXPECT_EQ(journal.size(), blocks + 3);
        EXPECT_EQ(journal[journal.size() - 2], line.Path() + " interrupted at block " + std::to_string(blocks));
        EXPECT_EQ(
            journal.back().rfind(line.Path() + " result=interrupted block=" + std::to_string(blocks) + " seconds=", 0),
            0u)
            << journal.back();
        EXPECT_NE(result.find("\"block\":" + std::to_string(blocks) + ","), std::string::npos) << result;
        // Waits for the model to finish answering, so the count covers the block that was on the
        // line.
        line.model.WaitForRepliesSent(2s);
        // Command, header and exactly the k blocks the journal lists: 1 + 256 + k × 129 bytes.
        EXPECT_EQ(line.model.Received().size(), 1 + kHeader + blocks * (kBlock + 1))
            << "the block on the line was finished, and no other sent";
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "scratch files left behind";
    }
}
