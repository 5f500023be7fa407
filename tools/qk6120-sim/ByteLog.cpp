/*
 * Keeps each byte and each note with its steady-clock time in two in-memory queues, each trimmed
 * from the front past the limit. While a file is open, it also prints each one as a text line
 * stamped in seconds since the origin given at construction. stdio holds those lines until Flush
 * or CloseFile.
 */
#include "ByteLog.h"

#include <cerrno>
#include <cstring>

namespace qk6120 {

ByteLog::ByteLog(std::chrono::steady_clock::time_point origin) : m_origin(origin) {}

ByteLog::~ByteLog()
{
    CloseFile();
}

bool ByteLog::OpenFile(const std::string& path, std::string* error)
{
    CloseFile();
    // "w" truncates an existing file. The file open before is closed first, so after a failed open
    // no file is open at all.
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        if (error)
            *error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void ByteLog::CloseFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

double ByteLog::Seconds(std::chrono::steady_clock::time_point time) const
{
    return std::chrono::duration<double>(time - m_origin).count();
}

void ByteLog::Add(std::chrono::steady_clock::time_point time, Direction direction, std::uint8_t byte)
{
    m_entries.push_back(LogEntry{time, direction, byte});
    // With a limit of N, the entry after the Nth drops the oldest, so at most N stay. Entries and
    // notes are trimmed separately, against the same limit.
    if (m_entries.size() > m_limit)
        m_entries.pop_front();
    if (m_file) {
        // Bytes outside printable ASCII 0x20..0x7E show as '.', so each byte keeps to one line;
        // 0x0D prints as "0D  '.'".
        const char shown = (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
        std::fprintf(m_file, "%12.6f  %s  %02X  '%c'\n", Seconds(time), direction == Direction::Received ? "rx" : "tx",
                     byte, shown);
    }
}

void ByteLog::AddNote(std::chrono::steady_clock::time_point time, std::string text)
{
    if (m_file)
        std::fprintf(m_file, "%12.6f  --  %s\n", Seconds(time), text.c_str());
    m_notes.push_back(Note{time, std::move(text)});
    if (m_notes.size() > m_limit)
        m_notes.pop_front();
}

void ByteLog::Flush()
{
    if (m_file)
        std::fflush(m_file);
}

void ByteLog::Clear()
{
    m_entries.clear();
    m_notes.clear();
}

}  // namespace qk6120
