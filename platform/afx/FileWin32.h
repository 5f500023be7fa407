// The POSIX file calls CFile is written against, on Windows: the C runtime's descriptors opened in
// binary mode and never inherited, paths in UTF-8 handed to the system as UTF-16, reads and writes
// at an offset as a seek and a transfer (the runtime has no pread). Included by File.cpp alone, in
// place of <fcntl.h> and <unistd.h>: the names below stand where theirs would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>  // the runtime's fstat serves its descriptors as it is
#include <sys/types.h>

namespace afx_posix {

inline constexpr int O_RDONLY = 0x0000;
inline constexpr int O_WRONLY = 0x0001;
inline constexpr int O_RDWR = 0x0002;
inline constexpr int O_CREAT = 0x0100;
inline constexpr int O_TRUNC = 0x0200;
inline constexpr int O_CLOEXEC = 0x0080;  // the runtime's _O_NOINHERIT
inline constexpr int O_EXCL = 0x0400;
// Opening never waits on Windows: a pipe without its other end fails at once.
inline constexpr int O_NONBLOCK = 0;

// Each sets errno as its POSIX namesake does when it fails.
int open(const char* path, int flags, int mode);
ssize_t read(int fd, void* data, std::size_t count);
ssize_t write(int fd, const void* data, std::size_t count);
ssize_t pread(int fd, void* data, std::size_t count, std::int64_t offset);
ssize_t pwrite(int fd, const void* data, std::size_t count, std::int64_t offset);
int close(int fd);
int unlink(const char* path);
// Has the system put what was written to fd on the disk.
int fsync(int fd);

// A file as the system knows it, whatever name it was reached by.
struct FileId {
    unsigned long volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};
bool IdentityOf(int fd, FileId& id);
bool IdentityOf(const char* path, FileId& id);  // follows links, as stat does

// Whether fd is a file on a disk (not a console, a device, a pipe or a socket) and no folder;
// folder tells which of the refused kinds it was.
bool IsRegular(int fd, bool& folder);
// Nothing to undo: the descriptor was never opened non-blocking.
inline void BlockingAgain(int) {}

}  // namespace afx_posix

using namespace afx_posix;

// The runtime declares open, read, write, close and unlink itself (ANSI paths, text mode by
// default), and File.cpp calls them as ::open...; these names take it to the ones above instead.
#ifndef AFX_POSIX_DEFINING
#define open afx_posix::open
#define read afx_posix::read
#define write afx_posix::write
#define pread afx_posix::pread
#define pwrite afx_posix::pwrite
#define close afx_posix::close
#define unlink afx_posix::unlink
#define fsync afx_posix::fsync
#endif
