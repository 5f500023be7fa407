// The write's progress as the user sees it, shared by the writer threads: bars redrawn in place on
// a terminal, a plain line every tenth into a pipe, or JSON lines on stdout.
#pragma once

#include "WriteReport.h"

#include "device/WriteCommand.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

enum class ProgressMode { Bars, Lines, Json };

class ProgressView {
public:
    ProgressView(ProgressMode mode, std::vector<std::string> ports, int columns);

    void Started(std::size_t index, const std::string& device, const std::string& source);
    // Block `block` (from 0) was accepted.
    void BlockDone(std::size_t index, int block);
    // A byte came where no reply could be; only JSON shows it apart from the result.
    void Stray(std::size_t index, const StrayByte& stray);
    void Finished(std::size_t index, const PortResult& result);

private:
    using Clock = std::chrono::steady_clock;
    struct Row {
        int done = 0;
        Clock::time_point start{};
        bool started = false;
        bool finished = false;
    };

    // Caller holds m_lock.
    void Redraw(bool force);

    const ProgressMode m_mode;
    const std::vector<std::string> m_ports;
    const int m_columns;
    std::mutex m_lock;
    std::vector<Row> m_rows;
    bool m_drawn = false;
    Clock::time_point m_lastDraw{};
};
