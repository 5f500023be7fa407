// Every byte that crossed the line, with its monotonic time and direction, plus the device's
// notes; kept in memory (oldest dropped past a limit) and, when asked, written to a text file.
// Not locked itself: the model calls it under its own lock.
#pragma once

#include "Records.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace qk6120 {

class ByteLog {
public:
    explicit ByteLog(std::chrono::steady_clock::time_point origin);
    ~ByteLog();
    ByteLog(const ByteLog&) = delete;
    ByteLog& operator=(const ByteLog&) = delete;

    // Lines "  seconds  rx|tx  hex  'c'" and "  seconds  --  note", seconds since the origin.
    bool OpenFile(const std::string& path, std::string* error);
    void CloseFile();

    void Add(std::chrono::steady_clock::time_point time, Direction direction, std::uint8_t byte);
    void AddNote(std::chrono::steady_clock::time_point time, std::string text);
    // Makes the file current; called once per batch rather than once per byte.
    void Flush();

    std::vector<LogEntry> Entries() const { return {m_entries.begin(), m_entries.end()}; }
    std::vector<Note> Notes() const { return {m_notes.begin(), m_notes.end()}; }
    void Clear();
    void SetLimit(std::size_t entries) { m_limit = entries; }

private:
    double Seconds(std::chrono::steady_clock::time_point time) const;

    std::chrono::steady_clock::time_point m_origin;
    std::deque<LogEntry> m_entries;
    std::deque<Note> m_notes;
    std::size_t m_limit = 4'000'000;
    std::FILE* m_file = nullptr;
};

}  // namespace qk6120
