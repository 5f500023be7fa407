/*
 * Builds the lines of a production journal and holds one run's lines in memory until a single
 * append. The free functions format each kind of line: a block sent, a stray byte, the run's first
 * line and a port's result. Each adds a " time=..." field only when a time is given. Journal opens
 * the file for appending. Record and Append add lines to m_run under m_lock, and Flush writes them
 * out in one call and clears them; the destructor also calls Flush. A failed Flush sets m_failed
 * for good and keeps the first errno, for Failed and FailureReason.
 */
#include "Journal.h"

#include "Console.h"
#include "Json.h"
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

std::string TimeField(const std::string& time)
{
    // An empty time gives an empty field, so the line simply ends without it.
    std::string field;
    if (!time.empty())
        field.append(" time=").append(time);
    return field;
}

}  // namespace

std::string JournalLine(const std::string& port, const BlockReply& reply, long long ms, const std::string& time)
{
    char fields[96];
    // The reply is optional: its byte is printed when one came, "none" otherwise. Example: block
    // 117, sum 0x3A, reply 0x4F, 129 ms gives " block=117 sum=0x3A reply=0x4F ms=129".
    if (reply.reply)
        std::snprintf(fields, sizeof fields, " block=%d sum=0x%02X reply=0x%02X ms=%lld", reply.block, reply.sum,
                      *reply.reply, ms);
    else
        std::snprintf(fields, sizeof fields, " block=%d sum=0x%02X reply=none ms=%lld", reply.block, reply.sum, ms);
    return port + fields + TimeField(time);
}

std::string JournalStrayLine(const std::string& port, const StrayByte& stray, const std::string& time)
{
    char fields[48];
    std::snprintf(fields, sizeof fields, " block=%d stray=0x%02X", stray.block, stray.byte);
    return port + fields + TimeField(time);
}

std::string JournalRunLine(const std::string& time, const std::string& image, std::size_t size,
                           const std::string& sha256, const std::vector<std::string>& ports)
{
    // Each port is JSON-quoted and joined by commas with no spaces, giving ["Com2","Com3"].
    std::string list;
    for (const std::string& port : ports) {
        if (!list.empty())
            list += ',';
        list += JsonString(port);
    }
    return "run time=" + time + " image=" + JsonString(image) + " size=" + std::to_string(size) + " sha256=" + sha256 +
           " ports=[" + list + "]";
}

std::string JournalResultLine(const PortResult& result, double seconds, const std::string& time)
{
    char duration[32];
    // A negative duration is printed as 0.000. Example: 1.0417 seconds prints as "1.042".
    std::snprintf(duration, sizeof duration, "%.3f", seconds < 0 ? 0.0 : seconds);
    // A negative block means the ending names none, so "none" is printed.
    return result.port + " result=" + EndingWord(result.ending) +
           " block=" + (result.block >= 0 ? std::to_string(result.block) : std::string("none")) +
           " seconds=" + duration + TimeField(time);
}

Journal::~Journal()
{
    // Flushes before closing, so lines still pending when the journal is destroyed reach the file.
    Flush();
    if (m_fd >= 0)
        close(m_fd);
}

bool Journal::Open(const std::string& path)
{
    // The path is kept even when opening fails, so Path() can still name it.
    m_path = path;
    // Never a FIFO or a device: opening one could block, or feed a line into it.
    if (SystemSeam::HoldsOtherThanAFile(path)) {
        Console::Error(path + ": not a regular file");
        return false;
    }
    // On failure m_fd stays -1, so later Append calls drop their lines and Flush writes nothing.
    m_fd = SystemSeam::OpenForAppend(path);
    if (m_fd < 0) {
        Console::Error(path + ": " + ErrorReason(ErrorFromErrno(errno)).str());
        return false;
    }
    return true;
}

void Journal::Record(const std::string& port, const BlockReply& reply, long long ms)
{
    Append(JournalLine(port, reply, ms, SystemSeam::LocalTimeStamp()));
}

void Journal::Append(const std::string& text)
{
    const std::lock_guard guard(m_lock);
    // With no open file, lines are discarded instead of piling up.
    if (m_fd >= 0)
        m_run += text + "\n";
}

void Journal::Flush()
{
    const std::lock_guard guard(m_lock);
    // Nothing pending means no write and no failure.
    if (m_fd < 0 || m_run.empty())
        return;
    // One write for the whole run: a file opened for appending takes it whole, after whatever
    // another run appended before it.
    const auto written = write(m_fd, m_run.data(), static_cast<unsigned>(m_run.size()));
    // A short write counts as a failure too; m_errno is then 0, which FailureReason reports as a
    // cut line.
    if (written < 0 || static_cast<std::size_t>(written) != m_run.size()) {
        // Only the first failure's errno is kept; later failures keep the flag set but not their
        // reasons.
        if (!m_failed)
            m_errno = written < 0 ? errno : 0;
        m_failed = true;
    }
    // Cleared even after a failure, so the next Flush starts with only the lines added since.
    m_run.clear();
}

std::string Journal::FailureReason() const
{
    const std::lock_guard guard(m_lock);
    return m_errno != 0 ? ErrorReason(ErrorFromErrno(m_errno)).str() : "a line was cut short";
}

bool Journal::Failed() const
{
    const std::lock_guard guard(m_lock);
    return m_failed;
}
