// CFile: a file with a buffer of its own, so that the one-byte reads and writes of the
// conversions cost a memory access, not a system call. Nothing throws: a failed transfer returns
// its short count or FALSE and leaves Failed() set until the file is closed, so a caller that
// cares can report it once at the end.
//
// Only regular files are opened: a folder, a named pipe or a device is refused like a missing
// file, and opening one never waits (a pipe without a writer would hold the caller until one came).
#pragma once

#include "AfxTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,  // create, or truncate an existing file
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile();  // closes the file if it is still open
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(LPCTSTR path, UINT openFlags);
    BOOL IsOpen() const { return m_fd >= 0; }

    // Reads up to count bytes; fewer at the end of the file or on an error.
    UINT Read(void* buffer, UINT count)
    {
        // Inline, so that a byte the buffer holds costs a copy and no call into the library.
        if (count != 0 && count <= m_fill - m_pos) {
            std::memcpy(buffer, m_buffer.get() + m_pos, count);
            m_pos += count;
            return count;
        }
        return ReadThrough(buffer, count);
    }
    // Writes count bytes (buffered); FALSE when they could not be written.
    BOOL Write(const void* buffer, UINT count)
    {
        if (m_writable && count < kBufferSize - m_pos) {
            std::memcpy(m_buffer.get() + m_pos, buffer, count);
            m_pos += count;
            m_fill = m_pos > m_fill ? m_pos : m_fill;
            m_dirty = true;
            return !m_failed;
        }
        return WriteThrough(buffer, count);
    }

    std::uint64_t GetLength() const;
    // Moves the position; a position past the end extends the file on the next write, the gap
    // reading as zero bytes. Returns the new position; one before the start is refused, and the
    // position returned is the old one.
    std::uint64_t Seek(std::int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }

    // Writes out what is buffered and has the system put the file on the disk; FALSE when
    // anything written since Open failed to get there.
    BOOL Flush();

    // Writes out what is buffered and closes; FALSE when anything written since Open failed to
    // reach the file (a full disk shows here at the latest).
    BOOL Close();

    // Whether path names this open file, by whatever spelling or link; FALSE when it names none.
    BOOL IsSameFile(LPCTSTR path) const;
    // Whether both paths name one existing file.
    static BOOL SameFile(LPCTSTR a, LPCTSTR b);

    BOOL Failed() const { return m_failed; }

    static BOOL Remove(LPCTSTR path);

private:
    friend class CAtomicFile;

    // Takes over fd, opened with access (O_RDONLY, O_WRONLY or O_RDWR), as an open file.
    void Adopt(int fd, int access);

    // The buffer mirrors the file's bytes [m_bufferStart, m_bufferStart + m_fill): read from the
    // file, or written by the caller and not yet sent (m_dirty). The position is always inside or
    // at the end of that window, so moving within it and one-byte transfers stay in memory.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    UINT ReadThrough(void* buffer, UINT count);
    BOOL WriteThrough(const void* buffer, UINT count);
    BOOL FlushWrites();
    // Sets the sticky failure and the last error from errno.
    void MarkFailed();
    // Sends the dirty window out and starts an empty window at the current position.
    void Restart();
    std::uint64_t Position() const { return m_bufferStart + m_pos; }

    int m_fd = -1;
    BOOL m_failed = FALSE;
    BOOL m_writable = FALSE;
    bool m_dirty = false;
    std::unique_ptr<unsigned char[]> m_buffer;  // kBufferSize bytes, uncleared: only what was put there is read
    std::uint64_t m_bufferStart = 0;            // file offset of m_buffer[0]
    std::size_t m_pos = 0;                      // the position, counted from m_bufferStart
    std::size_t m_fill = 0;                     // bytes of m_buffer that mirror the file
};
