// The write's progress as the user sees it, shared by the writer threads: bars redrawn in place on
// a terminal, a plain line every tenth into a pipe, or JSON lines on stdout.
#pragma once

#include "WriteReport.h"

#include "device/WriteCommand.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class ProgressMode { Bars, Lines, Json };

// Where the view takes its times and puts its text: the machine's clocks and the console, or a
// test's own.
struct ViewOutlets {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now;            // for durations and rates
    std::function<std::string()> stamp;                // the local time an event happened at
    std::function<void(const std::string&)> progress;  // bars and plain lines (stderr)
    std::function<void(const std::string&)> out;       // JSON events (stdout)
};
ViewOutlets ConsoleOutlets();

class ProgressView {
public:
    ProgressView(ProgressMode mode, std::vector<std::string> ports, int columns,
                 ViewOutlets outlets = ConsoleOutlets());

    void Started(std::size_t index, const std::string& device, const std::string& source);
    // Block `block` (from 0) was accepted.
    void BlockDone(std::size_t index, int block);
    // A byte came where no reply could be; only JSON shows it apart from the result.
    void Stray(std::size_t index, const StrayByte& stray);
    // The port's row stops here: its ending and its duration stay as they are from now on.
    void Finished(std::size_t index, const PortResult& result);
    // Seconds from the port's start to its ending (or to now while it runs); 0 before its start.
    double Seconds(std::size_t index);

private:
    using Clock = ViewOutlets::Clock;
    struct Row {
        int done = 0;
        Clock::time_point start{};
        Clock::time_point end{};
        bool started = false;
        bool finished = false;
        std::string ending;
    };

    // Caller holds m_lock.
    void Redraw(bool force);
    double SecondsOf(const Row& row, Clock::time_point now) const;

    const ProgressMode m_mode;
    const std::vector<std::string> m_ports;
    const int m_columns;
    const ViewOutlets m_outlets;
    int m_portColumns = 0;
    std::mutex m_lock;
    std::vector<Row> m_rows;
    bool m_drawn = false;
    Clock::time_point m_lastDraw{};
};
