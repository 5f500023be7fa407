// --journal FILE: a production line's record of every write, appended to FILE. A run begins with
//   run time=2026-12-13T08:15:02.125+01:00 image="fw/6120fw.cod" size=32768 sha256=9f86... ports=["Com2","Com3"]
// then one line per block sent, "Com2 block=117 sum=0x3A reply=0x4F ms=129 time=..." (reply=none
// when nothing came); a byte that came where no reply could be, "Com2 block=0 stray=0x57 time=...";
// a write stopped by a signal, "Com2 interrupted at block 57"; and each port ends with
//   Com2 result=rejected block=5 seconds=1.042 time=...
// (block=none when the ending names none). Text values are JSON strings.
//
// A run's lines are kept in memory and appended in one write when the run ends, so the runs of
// several kovractl appending to one journal at once never interleave: the system appends a
// single write to a file whole. A signal ends the run in order, so its lines are written too.
#pragma once

#include "WriteReport.h"

#include "device/WriteCommand.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The line for one block; no line end. An empty time leaves the field out.
std::string JournalLine(const std::string& port, const BlockReply& reply, long long ms, const std::string& time = {});
// "Com2 block=0 stray=0x57": a byte that came where no reply could be.
std::string JournalStrayLine(const std::string& port, const StrayByte& stray, const std::string& time = {});
// The run's first line: when, which image (its path as given, its size and SHA-256), which ports.
std::string JournalRunLine(const std::string& time, const std::string& image, std::size_t size,
                           const std::string& sha256, const std::vector<std::string>& ports);
// A port's last line: its ending, the block it names, and how long its write took.
std::string JournalResultLine(const PortResult& result, double seconds, const std::string& time);

class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Opens path for appending (created when missing); false with the reason on stderr.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Adds the block's line, stamped with the time now.
    void Record(const std::string& port, const BlockReply& reply, long long ms);
    // Adds one line of its own (given without its line end).
    void Append(const std::string& line);
    // Appends the run's lines to the file in a single write; later lines start a new one.
    void Flush();
    // True when lines could not be appended.
    bool Failed() const;
    // Why the lines could not be appended ("no space left on device"...).
    std::string FailureReason() const;
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    mutable std::mutex m_lock;
    std::string m_run;  // the lines not yet appended
    bool m_failed = false;
    int m_errno = 0;  // of the first failed append; 0 for a short one
};
