// --journal FILE: one line appended per block sent, for the production line's records:
// "Com2 block=117 sum=0x3A reply=0x4F ms=129" (reply=none when nothing came); a byte that came
// where no reply could be, "Com2 block=0 stray=0x57"; and a write stopped by a signal ends with
// "Com2 interrupted at block 57".
#pragma once

#include "device/WriteCommand.h"

#include <mutex>
#include <string>

// The line for one block; no line end.
std::string JournalLine(const std::string& port, const BlockReply& reply, long long ms);
// "Com2 block=0 stray=0x57": a byte that came where no reply could be.
std::string JournalStrayLine(const std::string& port, const StrayByte& stray);

class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Opens path for appending (created when missing); false with the reason on stderr.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends one line in a single write, so lines of several ports never mix.
    void Record(const std::string& port, const BlockReply& reply, long long ms);
    // Appends one line of its own (given without its line end), in a single write.
    void Append(const std::string& line);
    // True when a line could not be appended.
    bool Failed() const;
    // Why the first line that failed could not be appended ("no space left on device"...).
    std::string FailureReason() const;
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    mutable std::mutex m_lock;
    bool m_failed = false;
    int m_errno = 0;  // of the first failed append; 0 for a short one
};
