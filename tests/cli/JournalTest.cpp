// --journal as a production line keeps it: several kovractl appending to one file at once, each
// run's lines together, every line readable, the image named by its SHA-256.
#include "Kovractl.h"
#include "ModelLine.h"
#include "WriteImages.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
// GCC 12 with the sanitizers takes std::regex's own std::function members for uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <thread>

namespace {

qk6120::Faults Reject(int block)
{
    qk6120::Faults f;
    f.rejectBlock = block;
    return f;
}

// What sha256sum says of the file.
std::string Sha256Sum(const std::string& path)
{
    std::string out;
    if (FILE* pipe = popen(("sha256sum '" + path + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out.substr(0, out.find(' '));
}

const std::string kTime = R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)";

}  // namespace

TEST(JournalRuns, TwoRunsAppendingToOneJournalStayWholeAndNameTheirImage)
{
    ScratchDir dir;
    WriteWholeFile(dir / "a.cod", MakeCod(3));
    WriteWholeFile(dir / "b.cod", MakeCod(4));
    const std::string journalPath = dir / "line.journal";
    WriteWholeFile(journalPath, "");

    // Run a writes two devices, rejected at blocks 6 and 12; run b one, rejected at block 9. Both
    // write at once, so their blocks come in between each other's.
    struct Run {
        std::string image;
        std::vector<int> rejectAt;
        std::vector<std::unique_ptr<ModelLine>> lines;
        RunResult result;
    };
    Run runs[2] = {{dir / "a.cod", {6, 12}, {}, {}}, {dir / "b.cod", {9}, {}, {}}};
    std::vector<std::thread> threads;
    for (Run& run : runs) {
        std::vector<std::string> args = {"write", run.image, "--journal", journalPath};
        for (int block : run.rejectAt) {
            run.lines.push_back(std::make_unique<ModelLine>());
            run.lines.back()->model.SetFaults(Reject(block));
            args.insert(args.end(), {"--port", run.lines.back()->Path()});
        }
        threads.emplace_back([&run, args] { run.result = RunKovractl(args); });
    }
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> journal = Lines(ReadWholeFile(journalPath));
    const std::regex runLine("run time=" + kTime +
                             R"re( image="([^"]*)" size=(\d+) sha256=([0-9a-f]{64}) ports=\[(.*)\])re");
    const std::regex blockLine(R"((\S+) block=(\d+) sum=0x[0-9A-F]{2} reply=(0x[0-9A-F]{2}|none) ms=\d+ time=)" +
                               kTime);
    const std::regex resultLine(R"((\S+) result=([a-z-]+) block=(\d+|none) seconds=\d+\.\d{3} time=)" + kTime);

    // The journal is the two runs one after the other, in either order, each whole.
    std::size_t at = 0;
    int runsSeen = 0;
    while (at < journal.size()) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(journal[at], m, runLine)) << at << ": " << journal[at];
        const Run* run = m[1] == runs[0].image ? &runs[0] : m[1] == runs[1].image ? &runs[1] : nullptr;
        ASSERT_NE(run, nullptr) << journal[at];
        EXPECT_EQ(run->result.exitCode, 76) << run->result.err;
        EXPECT_EQ(m[2], std::to_string(ReadWholeFile(run->image).size()));
        EXPECT_EQ(m[3], Sha256Sum(run->image));
        std::string ports;
        for (const auto& line : run->lines)
            ports += (ports.empty() ? "\"" : ",\"") + line->Path() + "\"";
        EXPECT_EQ(m[4], ports);
        ++at;
        ++runsSeen;

        // Every block each port sent, in order, then the port's result; nothing of the other run.
        std::map<std::string, int> blocks;
        std::map<std::string, std::string> results;
        for (; at < journal.size() && journal[at].rfind("run ", 0) != 0; ++at) {
            std::smatch l;
            if (std::regex_match(journal[at], l, blockLine)) {
                EXPECT_FALSE(results.count(l[1])) << "a block after the port's result: " << journal[at];
                EXPECT_EQ(std::stoi(l[2]), blocks[l[1]]++) << journal[at];
            } else {
                ASSERT_TRUE(std::regex_match(journal[at], l, resultLine)) << "unreadable: " << journal[at];
                EXPECT_EQ(l[2], "rejected") << journal[at];
                results[l[1]] = l[3];
            }
        }
        ASSERT_EQ(results.size(), run->lines.size());
        for (std::size_t i = 0; i < run->lines.size(); ++i) {
            const std::string port = run->lines[i]->Path();
            EXPECT_EQ(blocks[port], run->rejectAt[i] + 1) << port;
            EXPECT_EQ(results[port], std::to_string(run->rejectAt[i])) << port;
        }
    }
    EXPECT_EQ(runsSeen, 2);
}
