#include "ProgressView.h"

#include "Console.h"

#include "device/WriteCommand.h"

#include <algorithm>

namespace {

// A redraw costs a terminal's time; ten a second is as fast as anyone reads.
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);

}  // namespace

ProgressView::ProgressView(ProgressMode mode, std::vector<std::string> ports, int columns)
    : m_mode(mode), m_ports(std::move(ports)), m_columns(columns), m_rows(m_ports.size())
{}

void ProgressView::Started(std::size_t index, const std::string& device, const std::string& source)
{
    const std::lock_guard guard(m_lock);
    m_rows[index].started = true;
    m_rows[index].start = Clock::now();
    if (m_mode == ProgressMode::Json)
        Console::Out(JsonStartEvent(m_ports[index], device, source) + "\n");
    else if (m_mode == ProgressMode::Bars)
        Redraw(true);
}

void ProgressView::BlockDone(std::size_t index, int block)
{
    const std::lock_guard guard(m_lock);
    Row& row = m_rows[index];
    row.done = block + 1;
    switch (m_mode) {
    case ProgressMode::Json:
        Console::Out(JsonBlockEvent(m_ports[index], block) + "\n");
        break;
    case ProgressMode::Lines:
        if (PlainLineDue(row.done))
            Console::Progress(PlainProgressLine(m_ports[index], row.done) + "\n");
        break;
    case ProgressMode::Bars:
        Redraw(row.done == kBlockCount);
        break;
    }
}

void ProgressView::Stray(std::size_t index, const StrayByte& stray)
{
    const std::lock_guard guard(m_lock);
    if (m_mode == ProgressMode::Json)
        Console::Out(JsonStrayEvent(m_ports[index], stray.block, stray.byte) + "\n");
}

void ProgressView::Finished(std::size_t index, const PortResult& result)
{
    const std::lock_guard guard(m_lock);
    m_rows[index].finished = true;
    if (m_mode == ProgressMode::Json)
        Console::Out(JsonResultEvent(result) + "\n");
    else if (m_mode == ProgressMode::Bars)
        Redraw(true);
}

void ProgressView::Redraw(bool force)
{
    const auto now = Clock::now();
    if (!force && m_drawn && now - m_lastDraw < kRedrawPeriod)
        return;
    m_lastDraw = now;
    std::string text;
    // Back to the first bar, then every bar again over its old line.
    if (m_drawn)
        text += "\x1b[" + std::to_string(m_rows.size()) + "A";
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const double elapsed = row.started ? std::chrono::duration<double>(now - row.start).count() : 0.0;
        text += "\r\x1b[2K" + ProgressBarLine(m_ports[i], row.done, elapsed, m_columns - 1) + "\n";
    }
    m_drawn = true;
    Console::Progress(text);
}
