// The write's bars as a terminal shows them, on a clock of the test's own: several ports ending at
// different times, each row stopping at its ending.
#include "cli/ProgressView.h"
#include "cli/WriteReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The view's outlets, caught: a clock the test moves, and every frame it draws.
struct Caught {
    // Returned by outlets.now, so the view's time only advances when the test adds to it.
    ViewOutlets::Clock::time_point now{};
    std::string progress;
    std::string out;

    ViewOutlets Outlets()
    {
        ViewOutlets outlets;
        outlets.now = [this] { return now; };
        // A fixed stamp lets the JSON test compare each event's time member exactly.
        outlets.stamp = [] { return std::string("2026-12-13T08:00:00.000+01:00"); };
        // Bars collect in progress and JSON lines in out. The lambdas capture this, so the Caught
        // must outlive the view.
        outlets.progress = [this](const std::string& text) { progress += text; };
        outlets.out = [this](const std::string& text) { out += text; };
        return outlets;
    }

    // The rows of every frame drawn so far; a frame redraws every row after "\r\x1b[2K".
    std::vector<std::vector<std::string>> Frames(std::size_t rows) const
    {
        // Each clear marker starts one drawn row, which runs to the next '\n' or to the end of the
        // text. Rows are then grouped in runs of `rows`, and a partial group at the end is
        // dropped: 7 drawn rows with rows = 3 give 2 frames.
        std::vector<std::string> drawn;
        const std::string clear = "\r\x1b[2K";
        for (std::size_t at = progress.find(clear); at != std::string::npos;) {
            const std::size_t from = at + clear.size();
            const std::size_t end = progress.find('\n', from);
            drawn.push_back(progress.substr(from, end - from));
            at = progress.find(clear, end);
        }
        std::vector<std::vector<std::string>> frames;
        for (std::size_t i = 0; i + rows <= drawn.size(); i += rows)
            frames.emplace_back(drawn.begin() + static_cast<long>(i), drawn.begin() + static_cast<long>(i + rows));
        return frames;
    }
};

// The message is empty for Ok and "failed" otherwise.
PortResult Ending(const std::string& port, ExitCode code, WriteEnding ending, int block)
{
    return {port, code, block, code == ExitCode::Ok ? "" : "failed", ending};
}

TEST(ProgressViewBars, EachRowStopsAtItsEndingWithItsDurationAndKeepsItsWidth)
{
    // Every row must stay narrower than this, or the terminal would wrap it.
    constexpr int kColumns = 100;
    const std::vector<std::string> ports = {"Com1", "/dev/ttyUSB0", "Com12"};
    Caught caught;
    ProgressView view(ProgressMode::Bars, ports, kColumns, caught.Outlets());
    for (std::size_t i = 0; i < ports.size(); ++i)
        view.Started(i, "/dev/null", "fw.cod");

    // Com1 writes a block every 150 ms, 36 s in all; /dev/ttyUSB0 takes blocks 0..4 and rejects
    // block 5; Com12 never answers and is given up after 2 s.
    std::vector<std::string> atEnding(ports.size());
    // Saves the port's row from the last complete frame and that frame's index, so the later
    // frames can be checked against it. The ASSERT only leaves the lambda.
    std::vector<std::size_t> endedInFrame(ports.size());
    const auto ended = [&](std::size_t index) {
        const auto frames = caught.Frames(ports.size());
        ASSERT_FALSE(frames.empty());
        atEnding[index] = frames.back()[index];
        endedInFrame[index] = frames.size() - 1;
    };
    // Each block adds 150 ms, so 240 blocks give 36 s ("0:36"). The rejection at block 5 comes at
    // 6 × 150 = 900 ms, shown as "0:01". Com12 ends at 14 × 150 = 2.1 s, shown as "0:02".
    for (int block = 0; block < kBlockCount; ++block) {
        caught.now += 150ms;
        view.BlockDone(0, block);
        if (block < 5)
            view.BlockDone(1, block);
        if (block == 5) {
            view.Finished(1, Ending(ports[1], ExitCode::Rejected, WriteEnding::Rejected, 5));
            ended(1);
        }
        if (block == 13) {  // 2.1 s in
            view.Finished(2, Ending(ports[2], ExitCode::NoAnswer, WriteEnding::NoAnswer, -1));
            ended(2);
        }
        // Events after an ending change nothing.
        if (block > 5)
            view.BlockDone(1, block);
    }
    view.Finished(0, Ending(ports[0], ExitCode::Ok, WriteEnding::Written, -1));
    ended(0);
    // A second ending, 10 s later, for the already rejected port; the frame checks require its row
    // to stay as it was.
    caught.now += 10s;
    view.Finished(1, Ending(ports[1], ExitCode::Ok, WriteEnding::Written, -1));

    EXPECT_NE(atEnding[0].find("240/240  100%  written  0:36"), std::string::npos) << atEnding[0];
    EXPECT_NE(atEnding[1].find("5/240    2%  REJECTED at block 5  0:01"), std::string::npos) << atEnding[1];
    EXPECT_NE(atEnding[2].find("  0/240    0%  NO ANSWER  0:02"), std::string::npos) << atEnding[2];
    // An ended row shows no time-left estimate.
    EXPECT_EQ(atEnding[1].find("left"), std::string::npos) << atEnding[1];

    const auto frames = caught.Frames(ports.size());
    ASSERT_GT(frames.size(), 200u);
    // The column of ']' in the first row of the first frame. Every row must match it, so bars keep
    // one width despite port names of different lengths.
    const std::size_t barEnd = frames.front().front().find(']');
    ASSERT_NE(barEnd, std::string::npos);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const std::string& row = frames[f][i];
            EXPECT_LT(TextColumns(row), kColumns) << "a full row wraps: " << row;
            EXPECT_EQ(row.find(']'), barEnd) << "bars keep one width and line up: " << row;
            EXPECT_EQ(row.find(ports[i]), 0u) << row;
            // From its ending frame on, a row must repeat the text it had at its ending.
            if (f >= endedInFrame[i]) {
                EXPECT_EQ(row, atEnding[i]) << "row " << i << " changed after its ending, frame " << f;
            }
        }
    }
}

TEST(ProgressViewBars, RowsFitNarrowAndWideTerminals)
{
    // From 20 to 200 columns, with a Cyrillic name that takes more bytes than columns and a long
    // path, widths are measured with TextColumns.
    for (int columns : {20, 40, 60, 80, 100, 200}) {
        SCOPED_TRACE(columns);
        Caught caught;
        const std::vector<std::string> ports = {"Порт1", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00"};
        ProgressView view(ProgressMode::Bars, ports, columns, caught.Outlets());
        view.Started(0, "", "");
        view.Started(1, "", "");
        caught.now += 1s;
        view.BlockDone(0, 9);
        // The long-named port ends, interrupted at block 239, after 1 s while the other has
        // reached block 9.
        view.Finished(1, Ending(ports[1], ExitCode::Rejected, WriteEnding::Interrupted, 239));
        for (const auto& frame : caught.Frames(2))
            for (const std::string& row : frame)
                EXPECT_LT(TextColumns(row), columns) << row;
    }
}

TEST(ProgressViewJson, EveryEventCarriesItsTime)
{
    Caught caught;
    // In Json mode nothing is drawn on progress, and each event goes to out as one line.
    ProgressView view(ProgressMode::Json, {"Com1"}, 80, caught.Outlets());
    view.Started(0, "/dev/ttyS0", "fw.cod");
    view.BlockDone(0, 0);
    view.Stray(0, {1, 0x57});
    view.Finished(0, Ending("Com1", ExitCode::Rejected, WriteEnding::Unmatched, 1));
    EXPECT_TRUE(caught.progress.empty());
    int events = 0;
    // The text just before each '\n' must be the fixed time member followed by '}'. There are four
    // lines: started, block, stray and finished.
    for (std::size_t at = 0; (at = caught.out.find('\n', at)) != std::string::npos; ++at) {
        ++events;
        const std::string end = ",\"time\":\"2026-12-13T08:00:00.000+01:00\"}";
        EXPECT_EQ(caught.out.compare(at - end.size(), end.size(), end), 0) << caught.out;
    }
    EXPECT_EQ(events, 4);
}

}  // namespace
