#include "Journal.h"

#include "Console.h"
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

std::string JournalLine(const std::string& port, const BlockReply& reply, long long ms)
{
    char fields[96];
    if (reply.reply)
        std::snprintf(fields, sizeof fields, " block=%d sum=0x%02X reply=0x%02X ms=%lld", reply.block, reply.sum,
                      *reply.reply, ms);
    else
        std::snprintf(fields, sizeof fields, " block=%d sum=0x%02X reply=none ms=%lld", reply.block, reply.sum, ms);
    return port + fields;
}

std::string JournalStrayLine(const std::string& port, const StrayByte& stray)
{
    char fields[48];
    std::snprintf(fields, sizeof fields, " block=%d stray=0x%02X", stray.block, stray.byte);
    return port + fields;
}

Journal::~Journal()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool Journal::Open(const std::string& path)
{
    m_path = path;
    // Never a FIFO or a device: opening one could block, or feed a line into it.
    if (SystemSeam::HoldsOtherThanAFile(path)) {
        Console::Error(path + ": not a regular file");
        return false;
    }
    m_fd = SystemSeam::OpenForAppend(path);
    if (m_fd < 0) {
        Console::Error(path + ": " + ErrorReason(ErrorFromErrno(errno)).str());
        return false;
    }
    return true;
}

void Journal::Record(const std::string& port, const BlockReply& reply, long long ms)
{
    Append(JournalLine(port, reply, ms));
}

void Journal::Append(const std::string& text)
{
    const std::string line = text + "\n";
    const std::lock_guard guard(m_lock);
    if (m_fd < 0)
        return;
    const auto written = write(m_fd, line.data(), static_cast<unsigned>(line.size()));
    if (written < 0 || static_cast<std::size_t>(written) != line.size()) {
        if (!m_failed)
            m_errno = written < 0 ? errno : 0;
        m_failed = true;
    }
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
