// CAtomicFile on Windows: the temporary file is made in the target's folder, put on the disk with
// the file's own flush, and moved over the target in one step of the file system that is itself
// written through before the call returns.
#include "AtomicFile.h"

#include "SystemWin32.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <process.h>

// Last: its names stand in for the runtime's open, close and unlink from here on.
#include "FileWin32.h"

namespace {

namespace fs = std::filesystem;

// The folder part of path ("." when it has none) and the name after it; either slash separates.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.find_last_of("/\\");
    folder =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 || path[slash - 1] == ':' ? slash + 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of a name nobody else uses, beside the target so that the move stays on one volume.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& path)
{
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string separator = folder.back() == '\\' || folder.back() == '/' ? "" : "\\";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long tag =
            (ticks * 1000003ULL) ^ (static_cast<unsigned long long>(::_getpid()) << 20) ^ ++counter;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%06llx", tag & 0xFFFFFFULL);
        path = folder + separator + "." + name + "." + suffix;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

CAtomicFile::~CAtomicFile()
{
    Abandon();
}

BOOL CAtomicFile::Open(LPCTSTR path)
{
    Abandon();
    if (path == nullptr || *path == '\0')
        return FALSE;
    std::wstring wide;
    if (!afx_win32::Utf8ToUtf16(path, wide))
        return FALSE;

    std::string target = path;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(wide, error);
    const bool exists = !error && fs::exists(status);
    if (exists && fs::is_symlink(status)) {
        const fs::path resolved = fs::canonical(wide, error);
        if (error)
            return FALSE;
        target = afx_win32::Utf8(resolved.wstring());
    }

    // Only a file on a disk that may be written is replaced: a read-only image is kept, as opening
    // it for writing in place would have kept it. Device names (NUL, COM1...) exist in every
    // folder without a directory entry, so the open itself says whether the name stands for one.
    if (afx_win32::IsReadOnlyFile(afx_win32::Utf16(target)))
        return FALSE;
    errno = 0;
    const int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (probe >= 0) {
        bool folder = false;
        const bool regular = IsRegular(probe, folder);
        close(probe);
        if (!regular)
            return FALSE;
    } else if (errno != ENOENT) {
        return FALSE;
    }

    std::string folder;
    std::string name;
    SplitPath(target, folder, name);
    if (name.empty())
        return FALSE;
    std::string temporary;
    const int fd = CreateTemporary(folder, name, temporary);
    if (fd < 0)
        return FALSE;

    m_file.Adopt(fd, O_WRONLY);
    m_strTarget = target.c_str();
    m_strTemporary = temporary.c_str();
    return TRUE;
}

BOOL CAtomicFile::Commit()
{
    if (!m_file.IsOpen())
        return FALSE;
    const BOOL flushed = m_file.Flush();
    const BOOL closed = m_file.Close();
    if (!flushed || !closed ||
        !afx_win32::MoveOver(afx_win32::Utf16(m_strTemporary.str()), afx_win32::Utf16(m_strTarget.str()))) {
        Abandon();
        return FALSE;
    }
    m_strTemporary.Empty();
    return TRUE;
}

void CAtomicFile::Abandon()
{
    if (m_file.IsOpen())
        m_file.Close();
    if (!m_strTemporary.IsEmpty())
        unlink(m_strTemporary);
    m_strTemporary.Empty();
}
