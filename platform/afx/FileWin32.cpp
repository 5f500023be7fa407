/*
 * Supplies, in namespace afx_posix, the POSIX-style file calls that CFile uses, built on the
 * Windows C runtime and API. Paths arrive as UTF-8 and are converted to UTF-16 before each system
 * call, and a name that cannot be converted fails as ENOENT. Identity and type checks go through
 * the system handle behind each runtime descriptor.
 */
#define AFX_POSIX_DEFINING
#include "FileWin32.h"

#include "SystemWin32.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>

namespace afx_posix {

namespace {

// One transfer of the runtime moves at most INT_MAX bytes; callers loop for the rest.
unsigned Chunk(std::size_t count)
{
    // Example: a count of 3 GiB is cut to 2147483647 bytes for this call.
    return static_cast<unsigned>(count < INT_MAX ? count : INT_MAX);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// The mode argument is ignored: a created file always gets read and write permission, and
// _O_BINARY keeps the runtime from translating line ends.
int open(const char* path, int flags, int)
{
    std::wstring wide;
    if (!afx_win32::Utf8ToUtf16(path, wide)) {
        errno = ENOENT;  // no file can have a name that is not text
        return -1;
    }
    int systemFlags = _O_BINARY;
    // Read-only is the absence of both access bits, so O_RDWR and O_WRONLY are tested instead.
    systemFlags |= (flags & O_RDWR) ? _O_RDWR : (flags & O_WRONLY) ? _O_WRONLY : _O_RDONLY;
    if (flags & O_CREAT)
        systemFlags |= _O_CREAT;
    if (flags & O_TRUNC)
        systemFlags |= _O_TRUNC;
    if (flags & O_EXCL)
        systemFlags |= _O_EXCL;
    if (flags & O_CLOEXEC)
        systemFlags |= _O_NOINHERIT;
    const int fd = _wopen(wide.c_str(), systemFlags, _S_IREAD | _S_IWRITE);
    // The system refuses to open a folder as a file with "access denied"; say what it is.
    if (fd < 0 && errno == EACCES && IsFolder(wide))
        errno = EISDIR;
    return fd;
}

ssize_t read(int fd, void* data, std::size_t count)
{
    return _read(fd, data, Chunk(count));
}

ssize_t write(int fd, const void* data, std::size_t count)
{
    return _write(fd, data, Chunk(count));
}

// Emulated by a seek and then a read, so the runtime's file position moves; CFile's ReadAt passes
// an explicit offset on each call.
ssize_t pread(int fd, void* data, std::size_t count, std::int64_t offset)
{
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return _read(fd, data, Chunk(count));
}

ssize_t pwrite(int fd, const void* data, std::size_t count, std::int64_t offset)
{
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return _write(fd, data, Chunk(count));
}

int close(int fd)
{
    return _close(fd);
}

int unlink(const char* path)
{
    std::wstring wide;
    if (!afx_win32::Utf8ToUtf16(path, wide)) {
        errno = ENOENT;
        return -1;
    }
    return _wunlink(wide.c_str());
}

int fsync(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // Any failure to flush is reported as EIO.
    if (!FlushFileBuffers(handle)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

namespace {

bool IdentityOf(HANDLE handle, FileId& id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    id.volume = info.dwVolumeSerialNumber;
    // The index is 64 bits built from its two halves: high 1 and low 2 give 0x100000002.
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace

bool IdentityOf(int fd, FileId& id)
{
    // A descriptor with no handle behind it fails the lookup.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && IdentityOf(handle, id);
}

bool IdentityOf(const char* path, FileId& id)
{
    std::wstring wide;
    if (!afx_win32::Utf8ToUtf16(path, wide))
        return false;
    // No access asked for: the file's identity is readable even while another program holds it.
    // Backup semantics let a folder open as well.
    const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = IdentityOf(handle, id);
    // The handle is closed whether or not the information could be read.
    CloseHandle(handle);
    return known;
}

bool IsRegular(int fd, bool& folder)
{
    folder = false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    // Only disk files pass, so pipes and character devices are refused, and folder stays false for
    // them.
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return !folder;
}

}  // namespace afx_posix
