#include "AtomicFile.h"

#include "LastError.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of path ("." when it has none) and the name after it.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of a name nobody else uses, hidden beside the target so that the rename stays within
// one file system; mode as open(2) takes it.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string& path)
{
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long tag =
            (ticks * 1000003ULL) ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ ++counter;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%06llx", tag & 0xFFFFFFULL);
        path = folder;
        path += "/.";
        path += name;
        path += ".";
        path += suffix;
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Has the folder's entry for the renamed file reach the disk too; a folder that cannot be synced
// (some file systems refuse) still holds the new name, so failing here changes nothing.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

    // Every refusal leaves its reason as the last error, for the caller's message.
    std::string target = path;
    struct stat info {};
    const bool exists = ::lstat(path, &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path, resolved) == nullptr || ::stat(resolved, &info) != 0) {
            SetLastErrorFromErrno();
            return FALSE;
        }
        target = resolved;
    }

    mode_t mode = 0666;  // a new file gets what the user's umask leaves
    if (exists) {
        if (!S_ISREG(info.st_mode)) {
            SetLastError(S_ISDIR(info.st_mode) ? ERROR_DIRECTORY : ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The rename would replace a file that may not be written: a read-only image is kept,
        // as opening it for writing in place would have kept it.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) {
            SetLastErrorFromErrno();
            return FALSE;
        }
        ::close(probe);
        mode = info.st_mode & 07777;
    }

    std::string folder;
    std::string name;
    SplitPath(target, folder, name);
    if (name.empty()) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    std::string temporary;
    const int fd = CreateTemporary(folder, name, exists ? 0600 : mode, temporary);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists)
        ::fchmod(fd, mode);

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
    const bool renamed = flushed && closed && ::rename(m_strTemporary, m_strTarget) == 0;
    if (!renamed) {
        if (flushed && closed)
            SetLastErrorFromErrno();
        // The reason stays the last error: removing the temporary file does not touch it.
        Abandon();
        return FALSE;
    }
    std::string folder;
    std::string name;
    SplitPath(m_strTarget.str(), folder, name);
    SyncFolder(folder);
    m_strTemporary.Empty();
    return TRUE;
}

void CAtomicFile::Abandon()
{
    if (m_file.IsOpen())
        m_file.Close();
    if (!m_strTemporary.IsEmpty())
        ::unlink(m_strTemporary);
    m_strTemporary.Empty();
}
