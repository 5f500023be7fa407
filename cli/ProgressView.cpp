/*
 * Keeps one row per port, which the writer threads update under one lock through Started,
 * BlockDone, Stray and Finished. Each event is shown in the chosen mode: as a JSON event on out,
 * as a plain line when PlainLineDue allows one, or as bars redrawn in place at most once per
 * period unless the redraw is forced. Clock and output come through ViewOutlets, so a test can
 * supply its own. Finished freezes a row, and later block reports for it are ignored.
 */
#include "ProgressView.h"

#include "Console.h"
#include "SystemSeam.h"

#include "device/WriteCommand.h"

#include <algorithm>

namespace {

// A redraw costs a terminal's time; ten a second is as fast as anyone reads.
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);

}  // namespace

// The steady clock serves durations and the local stamp serves event times; bars and lines go to
// Console::Progress, JSON to Console::Out.
ViewOutlets ConsoleOutlets()
{
    ViewOutlets outlets;
    outlets.now = [] { return ViewOutlets::Clock::now(); };
    outlets.stamp = [] { return SystemSeam::LocalTimeStamp(); };
    outlets.progress = [](const std::string& text) { Console::Progress(text); };
    outlets.out = [](const std::string& text) { Console::Out(text); };
    return outlets;
}

ProgressView::ProgressView(ProgressMode mode, std::vector<std::string> ports, int columns, ViewOutlets outlets)
    : m_mode(mode), m_ports(std::move(ports)), m_columns(columns), m_outlets(std::move(outlets)), m_rows(m_ports.size())
{
    // The widest port name sets m_portColumns, so every bar starts in the same column.
    for (const std::string& port : m_ports)
        m_portColumns = std::max(m_portColumns, TextColumns(port));
}

double ProgressView::SecondsOf(const Row& row, Clock::time_point now) const
{
    if (!row.started)
        return 0.0;
    // A finished row counts from start to end; a running one counts from start to now. Started at
    // 2 s with now at 5.5 s gives 3.5.
    return std::chrono::duration<double>((row.finished ? row.end : now) - row.start).count();
}

double ProgressView::Seconds(std::size_t index)
{
    const std::lock_guard guard(m_lock);
    return SecondsOf(m_rows[index], m_outlets.now());
}

void ProgressView::Started(std::size_t index, const std::string& device, const std::string& source)
{
    const std::lock_guard guard(m_lock);
    m_rows[index].started = true;
    m_rows[index].start = m_outlets.now();
    if (m_mode == ProgressMode::Json)
        m_outlets.out(JsonStartEvent(m_ports[index], device, source, m_outlets.stamp()) + "\n");
    else if (m_mode == ProgressMode::Bars)
        Redraw(true);
}

void ProgressView::BlockDone(std::size_t index, int block)
{
    const std::lock_guard guard(m_lock);
    Row& row = m_rows[index];
    if (row.finished)
        return;
    // Blocks count from 0, so accepting block 0 leaves 1 done.
    row.done = block + 1;
    switch (m_mode) {
    case ProgressMode::Json:
        m_outlets.out(JsonBlockEvent(m_ports[index], block, m_outlets.stamp()) + "\n");
        break;
    case ProgressMode::Lines:
        if (PlainLineDue(row.done))
            m_outlets.progress(PlainProgressLine(m_ports[index], row.done) + "\n");
        break;
    case ProgressMode::Bars:
        // The last block forces a redraw, so a full bar shows even inside the throttle period.
        Redraw(row.done == kBlockCount);
        break;
    }
}

void ProgressView::Stray(std::size_t index, const StrayByte& stray)
{
    const std::lock_guard guard(m_lock);
    if (m_mode == ProgressMode::Json)
        m_outlets.out(JsonStrayEvent(m_ports[index], stray.block, stray.byte, m_outlets.stamp()) + "\n");
}

void ProgressView::Finished(std::size_t index, const PortResult& result)
{
    const std::lock_guard guard(m_lock);
    Row& row = m_rows[index];
    if (row.finished)
        return;
    row.end = m_outlets.now();
    // A port that ends before Started gets start equal to end, so its duration is 0.
    if (!row.started)
        row.start = row.end;
    row.started = true;
    row.finished = true;
    row.ending = EndingText(result);
    if (m_mode == ProgressMode::Json)
        m_outlets.out(JsonResultEvent(result, m_outlets.stamp()) + "\n");
    else if (m_mode == ProgressMode::Bars)
        Redraw(true);
}

void ProgressView::Redraw(bool force)
{
    const auto now = m_outlets.now();
    // The first draw always passes, since m_drawn is still false.
    if (!force && m_drawn && now - m_lastDraw < kRedrawPeriod)
        return;
    m_lastDraw = now;
    std::string text;
    // Back to the first bar, then every bar again over its old line.
    if (m_drawn)
        text += "\x1b[" + std::to_string(m_rows.size()) + "A";
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // One column short of the terminal's width: some consoles wrap a row that fills it, which
        // moves the cursor off the first row the redraw goes back to.
        text += "\r\x1b[2K" +
                ProgressBarLine(m_ports[i], row.done, SecondsOf(row, now), m_columns - 1, row.ending, m_portColumns) +
                "\n";
    }
    // From now on each redraw first moves up m_rows.size() lines; each bar ends in a newline, so
    // the cursor rests below the last bar.
    m_drawn = true;
    m_outlets.progress(text);
}
