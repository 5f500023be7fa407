// The output file on Windows: written whole or not at all through the framework's CAtomicFile,
// which makes it beside the target, puts it on the disk and moves it over the target in one step.
#include "OutputFile.h"

#include "Console.h"

#include "platform/afx/LastError.h"

#include <algorithm>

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
    // The last error is cleared first, so a failed Open that set no error can be told apart below.
    SetLastError(ERROR_SUCCESS);
    if (!m_file.Open(path.c_str())) {
        const DWORD error = static_cast<DWORD>(GetLastError());
        // A failure without a system error is reported as a target that cannot be written
        // (CannotCreate).
        if (error == ERROR_SUCCESS) {
            Console::Error(path + ": not a file that can be written; nothing written");
            return ExitCode::CannotCreate;
        }
        return Report(error);
    }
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
        // Writes in pieces of at most 1 MiB so each count fits the UINT the call takes. Example: 3
        // MiB takes three writes.
        const std::size_t n = std::min<std::size_t>(size, 1u << 20);
        if (!m_file.File().Write(bytes, static_cast<UINT>(n))) {
            m_failed = true;
            m_error = static_cast<DWORD>(GetLastError());
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

ExitCode OutputFile::Finish()
{
    if (m_stdout)
        return m_failed || Console::OutFailure() != 0 ? ExitCode::Io : ExitCode::Ok;
    // Commit is tried only when every write succeeded; its error is kept for the report.
    if (!m_failed && !m_file.Commit()) {
        m_failed = true;
        m_error = static_cast<DWORD>(GetLastError());
    }
    if (m_failed) {
        // On any failure the file is dropped before the reason is printed.
        m_file.Abandon();
        return Report(m_error);
    }
    return ExitCode::Ok;
}

void OutputFile::Abandon()
{
    // Called by the destructor too, so a file never committed is thrown away.
    m_file.Abandon();
}

ExitCode OutputFile::Report(DWORD error)
{
    Console::Error(m_path + ": " + ErrorReason(error).str() + "; nothing written");
    return OutputFailureCode(error);
}
