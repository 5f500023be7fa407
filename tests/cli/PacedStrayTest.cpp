// kovractl write against device models paced as a 9600 8N2 line, each sending one unasked byte
// somewhere in the write: never a success where a stray byte or a rejection happened. The cases
// run side by side, each on a line of its own, so the table takes one write's time.
#include "Kovractl.h"
#include "ModelLine.h"
#include "PacedStrayCases.h"
#include "WriteImages.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// One case's outcome. Its thread fills only its own element, and the checks read it after every
// thread has joined.
struct CaseRun {
    RunResult run;
    qk6120::Bytes sent;
    std::vector<std::string> notes;
    std::string journal;
    std::string port;
};

// "0x" with two uppercase hex digits, so 10 becomes "0x0A", the form that the events and journal
// lines below are searched for.
std::string Hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

TEST(PacedStrayBytes, NeverASuccessWhereAStrayByteOrARejectionHappened)
{
    const std::vector<PacedStrayCase> cases = PacedStrayCases();
    ScratchDir dir;
    WriteWholeFile(dir / "6120fw.cod", MakeCod(5));

    // Sized before any thread starts, so no thread's element moves while another writes.
    std::vector<CaseRun> runs(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each thread owns its ModelLine, so each case gets its own pty, which is torn down when
        // the thread ends after its logs are read. i is captured by value, and the rest by
        // reference.
        threads.emplace_back([&, i] {
            ModelLine line;
            line.model.SetFaults(cases[i].faults);
            const std::string journal = dir / (cases[i].name + ".log");
            RunOptions options;
            // 120 s instead of the default 60, for a whole write at the paced line's speed.
            options.timeoutSeconds = 120;
            runs[i].run = RunKovractl(
                {"write", dir / "6120fw.cod", "--port", line.Path(), "--json", "--journal", journal}, options);
            // Gives the model up to two seconds before its sent bytes and notes are read.
            line.model.WaitForRepliesSent(std::chrono::seconds(2));
            runs[i].sent = line.model.Sent();
            for (const qk6120::Note& note : line.model.Notes())
                runs[i].notes.push_back(note.text);
            runs[i].journal = ReadWholeFile(journal);
            runs[i].port = line.Path();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PacedStrayCase& c = cases[i];
        const CaseRun& r = runs[i];
        SCOPED_TRACE(c.name + "\nstderr: " + r.run.err);
        const std::vector<std::string> events = Lines(r.run.out);
        // Only this port's block and stray lines from the journal.
        const std::vector<std::string> journal = BlockLines(Lines(r.journal), r.port);
        ASSERT_FALSE(events.empty());

        // The model's own log: its stray byte went out right where the case meant it to.
        ASSERT_GE(r.sent.size(), c.sentPrefix.size());
        // The model's sent bytes must begin with the case's prefix, which places the stray byte
        // where the case put it.
        EXPECT_TRUE(std::equal(c.sentPrefix.begin(), c.sentPrefix.end(), r.sent.begin()));
        const bool strayNoted = std::any_of(r.notes.begin(), r.notes.end(), [](const std::string& n) {
            return n.find("unasked byte") != std::string::npos;
        });
        EXPECT_EQ(strayNoted, c.straySent);

        // A negative failedBlock means the case expects success: exit 0, a final event with
        // "ok":true, and all 240 block lines in the journal.
        if (c.failedBlock < 0) {
            EXPECT_EQ(r.run.exitCode, 0);
            EXPECT_NE(events.back().find("\"ok\":true"), std::string::npos) << events.back();
            EXPECT_EQ(journal.size(), 240u);
            continue;
        }
        EXPECT_EQ(r.run.exitCode, 76);
        EXPECT_NE(
            events.back().find("\"ok\":false,\"error\":\"rejected\",\"block\":" + std::to_string(c.failedBlock) + ","),
            std::string::npos)
            << events.back();
        // For an unmatched stray, the final event names the byte in hex, a stray event carries the
        // block and the byte in decimal, and the journal's last line for the port names both.
        if (c.unmatched) {
            const std::string stray = Hex(c.faults.strayByte);
            EXPECT_NE(events.back().find("could not be matched to its blocks: an unasked byte " + stray),
                      std::string::npos)
                << events.back();
            const std::string strayEvent =
                ",\"block\":" + std::to_string(c.failedBlock) + ",\"byte\":" + std::to_string(c.faults.strayByte) + ",";
            EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const std::string& e) {
                return e.rfind("{\"event\":\"stray\"", 0) == 0 && e.find(strayEvent) != std::string::npos;
            })) << r.run.out;
            ASSERT_FALSE(journal.empty());
            EXPECT_NE(journal.back().find(" block=" + std::to_string(c.failedBlock) + " stray=" + stray),
                      std::string::npos)
                << journal.back();
        } else {
            // Otherwise the ending is a plain rejection that names the block.
            EXPECT_NE(events.back().find("the device rejected block " + std::to_string(c.failedBlock)),
                      std::string::npos)
                << events.back();
        }
    }
}
