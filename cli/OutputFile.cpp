/*
 * Writes an output under a temporary name beside its target and renames it over the target only in
 * Finish. Standard output ("-") bypasses the file entirely. The expected order is Open, any number
 * of Write calls, then Finish. Abandon, also called by the destructor, closes the file and unlinks
 * any temporary that was never renamed. The first failure is kept in m_failed and m_error and
 * reported once through Report.
 */
#include "OutputFile.h"

#include "Console.h"
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OutputFile::~OutputFile()
{
    Abandon();
}

ExitCode OutputFile::Open(const std::string& path)
{
    m_path = path;
    if (path == kStandardOutput) {
        m_stdout = true;
        return ExitCode::Ok;
    }
    if (SystemSeam::HoldsOtherThanAFile(path)) {
        Console::Error(path + ": not a regular file; nothing written");
        return ExitCode::CannotCreate;
    }
    m_temporary = path + ".XXXXXX";
    // mkostemp replaces the XXXXXX with a unique suffix and creates the file. O_CLOEXEC keeps the
    // descriptor out of child processes.
    m_fd = mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        // Cleared so Abandon will not unlink a name that was never created.
        m_temporary.clear();
        return Report(ErrorFromErrno(errno));
    }
    // mkstemp makes the file for its owner alone; an output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(m_fd, 0666 & ~mask);
    return ExitCode::Ok;
}

bool OutputFile::Write(const BYTE* bytes, std::size_t size)
{
    if (m_failed)
        return false;
    if (m_stdout) {
        m_failed = !Console::OutBytes(bytes, size);
        return !m_failed;
    }
    while (size > 0) {
        const ssize_t n = write(m_fd, bytes, size);
        // A write interrupted by a signal is retried. A partial write advances the pointer and
        // loops for the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            // A write of zero bytes counts as a failure with a general error code.
            m_error = n < 0 ? ErrorFromErrno(errno) : ERROR_GEN_FAILURE;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ExitCode OutputFile::Finish()
{
    if (m_stdout)
        return m_failed || Console::OutFailure() != 0 ? ExitCode::Io : ExitCode::Ok;
    // fsync runs before the rename, so the bytes are on disk before the target name points at
    // them.
    if (!m_failed && fsync(m_fd) != 0) {
        m_failed = true;
        m_error = ErrorFromErrno(errno);
    }
    // m_fd is reset before close, so Abandon never closes the descriptor a second time.
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0 && !m_failed) {
        m_failed = true;
        m_error = ErrorFromErrno(errno);
    }
    // The rename happens only when every step succeeded, and it replaces the target in one step.
    if (!m_failed && rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        m_failed = true;
        m_error = ErrorFromErrno(errno);
    }
    if (m_failed) {
        Abandon();
        return Report(m_error);
    }
    // After the rename the temporary name is gone; clearing it leaves the destructor's Abandon
    // nothing to unlink.
    m_temporary.clear();
    return ExitCode::Ok;
}

void OutputFile::Abandon()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
    m_temporary.clear();
}

ExitCode OutputFile::Report(DWORD error)
{
    Console::Error(m_path + ": " + ErrorReason(error).str() + "; nothing written");
    return OutputFailureCode(error);
}
