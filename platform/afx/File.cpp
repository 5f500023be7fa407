/*
 * Implements CFile over file descriptors. Open accepts only a regular file and hands the
 * descriptor to Adopt. Read and Write serve from one buffer window and fall back to ReadThrough
 * and WriteThrough, which move the window with Restart and reach the file through ReadAt and
 * WriteAllAt. Dirty bytes leave only through FlushWrites, and any failure stays in m_failed until
 * Close reports it.
 */
#include "File.h"

#include "LastError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "FileWin32.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// A file as the system knows it, whatever name it was reached by.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// Device and inode together identify a file, so two names match only when both numbers agree.
bool IdentityOf(int fd, FileId& id)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

bool IdentityOf(const char* path, FileId& id)
{
    struct stat info {};
    if (::stat(path, &info) != 0)
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// folder is true only when fstat succeeded and found a directory; a failed fstat counts as not
// regular.
bool IsRegular(int fd, bool& folder)
{
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    folder = known && S_ISDIR(info.st_mode);
    return known && S_ISREG(info.st_mode);
}

// Once the file is known to be regular, this clears O_NONBLOCK so the descriptor blocks from here
// on.
void BlockingAgain(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}
#endif

// pread/pwrite keep the kernel's file position out of the picture; a pipe or a terminal has no
// offsets, so there the plain calls do the same job.
ssize_t ReadAt(int fd, unsigned char* data, std::size_t count, std::uint64_t offset)
{
    // An interrupted call is retried, and a result of 0 means end of file.
    for (;;) {
        ssize_t got = ::pread(fd, data, count, static_cast<off_t>(offset));
        if (got < 0 && errno == ESPIPE)
            got = ::read(fd, data, count);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

bool WriteAllAt(int fd, const unsigned char* data, std::size_t count, std::uint64_t offset)
{
    // pwrite may write fewer bytes than asked, so data, count and offset advance together: 70000
    // bytes might go as 65536 and then 4464 at offset + 65536. A zero or failed write returns
    // false.
    while (count > 0) {
        ssize_t put = ::pwrite(fd, data, count, static_cast<off_t>(offset));
        if (put < 0 && errno == ESPIPE)
            put = ::write(fd, data, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        count -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

}  // namespace

CFile::~CFile()
{
    if (IsOpen())
        Close();
}

BOOL CFile::Open(LPCTSTR path, UINT openFlags)
{
    if (IsOpen())
        Close();
    if (path == nullptr)
        return FALSE;

    int access = 0;
    // The low two bits pick the access. modeWrite | modeCreate (0x1001) gives O_WRONLY with
    // O_CREAT | O_TRUNC, and 0x3 names no mode and is refused.
    switch (openFlags & 0x3) {
    case modeRead:
        access = O_RDONLY;
        break;
    case modeWrite:
        access = O_WRONLY;
        break;
    case modeReadWrite:
        access = O_RDWR;
        break;
    default:
        return FALSE;
    }
    // O_NONBLOCK: a named pipe without a writer (or reader) would otherwise hold the open, and
    // with it the window, until one appears; a regular file takes no notice of the flag.
    const int flags = access | O_CLOEXEC | O_NONBLOCK | ((openFlags & modeCreate) ? O_CREAT | O_TRUNC : 0);

    int fd = -1;
    do {
        // Retried while a signal interrupts the open.
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }

    // A folder opens fine for reading and fails later; a pipe or a device reads what it likes, or
    // nothing, or never ends. The callers read images and sources of a known shape and report
    // "cannot open" for anything else, so those are refused up front.
    bool folder = false;
    if (!IsRegular(fd, folder)) {
        ::close(fd);
        errno = folder ? EISDIR : EINVAL;
        return FALSE;
    }
    BlockingAgain(fd);

    Adopt(fd, access);
    return TRUE;
}

// Closes whatever was open, keeps an existing buffer across opens, and starts an empty window at
// offset 0.
void CFile::Adopt(int fd, int access)
{
    if (IsOpen())
        Close();
    m_fd = fd;
    m_failed = FALSE;
    m_writable = access != O_RDONLY;
    m_dirty = false;
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    m_bufferStart = 0;
    m_pos = 0;
    m_fill = 0;
}

UINT CFile::ReadThrough(void* buffer, UINT count)
{
    if (!IsOpen())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // Example: with 10 bytes ready and count 100000, the 10 are copied, Restart moves the window
    // to the position, and the other 99990 are read straight into the caller's memory.
    while (done < count) {
        const std::size_t ready = m_fill - m_pos;
        if (ready > 0) {
            const std::size_t n = std::min(ready, count - done);
            std::memcpy(out + done, m_buffer.get() + m_pos, n);
            m_pos += n;
            done += n;
            continue;
        }
        Restart();
        const std::size_t wanted = count - done;
        if (wanted >= kBufferSize) {
            // A large read goes straight into the caller's memory.
            const ssize_t got = ReadAt(m_fd, out + done, wanted, m_bufferStart);
            if (got <= 0) {
                if (got < 0)
                    MarkFailed();
                break;
            }
            done += static_cast<std::size_t>(got);
            m_bufferStart += static_cast<std::uint64_t>(got);
            continue;
        }
        // Otherwise the buffer is refilled from the window start, and the loop copies from it.
        const ssize_t got = ReadAt(m_fd, m_buffer.get(), kBufferSize, m_bufferStart);
        if (got <= 0) {
            if (got < 0)
                MarkFailed();
            break;
        }
        m_fill = static_cast<std::size_t>(got);
    }
    return static_cast<UINT>(done);
}

BOOL CFile::WriteThrough(const void* buffer, UINT count)
{
    if (!IsOpen() || !m_writable) {
        m_failed = TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_pos == kBufferSize)
            Restart();
        const std::size_t wanted = count - done;
        // An m_fill of 0 implies an m_pos of 0, so m_bufferStart is the position the direct write
        // lands on.
        if (m_fill == 0 && wanted >= kBufferSize) {
            if (!WriteAllAt(m_fd, in + done, wanted, m_bufferStart))
                MarkFailed();
            m_bufferStart += wanted;
            break;
        }
        // Example: with m_pos at 60000 and 10000 bytes to write, 5536 fill the buffer; the next
        // pass flushes it and buffers the other 4464.
        const std::size_t n = std::min(wanted, kBufferSize - m_pos);
        std::memcpy(m_buffer.get() + m_pos, in + done, n);
        m_pos += n;
        m_fill = std::max(m_fill, m_pos);
        m_dirty = true;
        done += n;
    }
    // The failure is sticky, so even a good write returns FALSE after an earlier write failed.
    return !m_failed;
}

std::uint64_t CFile::GetLength() const
{
    if (!IsOpen())
        return 0;
    struct stat info {};
    std::uint64_t length = 0;
    if (::fstat(m_fd, &info) == 0 && info.st_size > 0)
        length = static_cast<std::uint64_t>(info.st_size);
    // Dirty bytes may lie past the size the system knows: a 100-byte file with 20 dirty bytes in a
    // window at 100 reports 120.
    if (m_dirty)
        length = std::max(length, m_bufferStart + m_fill);
    return length;
}

std::uint64_t CFile::Seek(std::int64_t offset, UINT from)
{
    if (!IsOpen())
        return 0;
    std::int64_t origin = 0;
    switch (from) {
    case begin:
        break;
    case current:
        origin = static_cast<std::int64_t>(Position());
        break;
    case end:
        origin = static_cast<std::int64_t>(GetLength());
        break;
    default:
        return Position();
    }
    // A position before the start is refused; nothing was transferred, so nothing has failed.
    std::int64_t target = 0;
    if (__builtin_add_overflow(origin, offset, &target) || target < 0)
        return Position();
    const auto position = static_cast<std::uint64_t>(target);
    // Inside the window, its end included, only m_pos moves and the buffered bytes stay. Anywhere
    // else the window is flushed and restarted empty at the target.
    if (position >= m_bufferStart && position - m_bufferStart <= m_fill) {
        m_pos = static_cast<std::size_t>(position - m_bufferStart);
        return position;
    }
    FlushWrites();
    m_bufferStart = position;
    m_pos = 0;
    m_fill = 0;
    return position;
}

BOOL CFile::Close()
{
    if (!IsOpen())
        return TRUE;
    FlushWrites();
    // A network file system may report a lost write only here.
    if (::close(m_fd) != 0)
        MarkFailed();
    // The result is taken before the reset, because the reset clears the failure for the next
    // Open; the buffer itself is kept.
    const BOOL ok = !m_failed;
    m_fd = -1;
    m_failed = FALSE;
    m_writable = FALSE;
    m_dirty = false;
    m_bufferStart = 0;
    m_pos = 0;
    m_fill = 0;
    return ok;
}

BOOL CFile::Flush()
{
    if (!IsOpen())
        return FALSE;
    FlushWrites();
    int rc = 0;
    do {
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        MarkFailed();
    return !m_failed;
}

BOOL CFile::IsSameFile(LPCTSTR path) const
{
    FileId mine;
    FileId other;
    // A path that cannot be stat'ed gives FALSE.
    return IsOpen() && path != nullptr && IdentityOf(m_fd, mine) && IdentityOf(path, other) && mine == other;
}

BOOL CFile::SameFile(LPCTSTR a, LPCTSTR b)
{
    FileId first;
    FileId second;
    return a != nullptr && b != nullptr && IdentityOf(a, first) && IdentityOf(b, second) && first == second;
}

BOOL CFile::Remove(LPCTSTR path)
{
    if (path == nullptr || ::unlink(path) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

void CFile::MarkFailed()
{
    m_failed = TRUE;
    SetLastErrorFromErrno();
}

BOOL CFile::FlushWrites()
{
    if (!m_dirty)
        return TRUE;
    // Cleared before writing, so a later flush does not repeat a failed write; m_failed keeps the
    // failure. The whole window goes out, read bytes included.
    m_dirty = false;
    if (!WriteAllAt(m_fd, m_buffer.get(), m_fill, m_bufferStart)) {
        MarkFailed();
        return FALSE;
    }
    return TRUE;
}

void CFile::Restart()
{
    FlushWrites();
    // Advancing the start by m_pos keeps Position() the same: start 65536 with m_pos 100 becomes
    // start 65636 with m_pos 0.
    m_bufferStart += m_pos;
    m_pos = 0;
    m_fill = 0;
}
