// The serial calls over a non-blocking tty descriptor. The descriptor is opened O_NONBLOCK so
// that nothing (open on a line without carrier, a full output queue, a silent peer) can block
// inside the kernel; every wait is a ppoll() bounded by the handle's time-outs (CommIo.cpp).
#include "Comm.h"

#include "CommIo.h"
#include "CommPort.h"
#include "Termios.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes the descriptor unless it was handed over, so that no failure path of an open leaks it.
class OpenFd {
public:
    explicit OpenFd(int fd) : m_fd(fd) {}
    OpenFd(const OpenFd&) = delete;
    OpenFd& operator=(const OpenFd&) = delete;
    ~OpenFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int OpenMode(DWORD access)
{
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (reads && writes)
        return O_RDWR;
    if (reads)
        return O_RDONLY;
    if (writes)
        return O_WRONLY;
    return -1;
}

int OpenPath(const std::string& path, int mode)
{
    for (;;) {
        const int fd = open(path.c_str(), mode | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

bool LockPort(int fd)
{
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A tty another program holds with TIOCEXCL refuses our open unless we run as root; root gets
// in, so the flag is looked at here as well. Kernels without TIOCGEXCL skip the check.
bool HeldExclusively(int fd)
{
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// True when a descriptor other than ours, in any process, has the same tty open, or when that
// cannot be told (no /proc, a process whose descriptors we may not see).
bool OpenElsewhere(int ours)
{
    struct stat own {};
    if (fstat(ours, &own) != 0 || !S_ISCHR(own.st_mode))
        return true;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return true;
    const std::string self = std::to_string(getpid());
    const std::string ourFd = std::to_string(ours);
    bool found = false;
    while (!found) {
        const dirent* process = readdir(proc);
        if (process == nullptr)
            break;
        const std::string pid = process->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string fdFolder = "/proc/" + pid + "/fd";
        DIR* fds = opendir(fdFolder.c_str());
        if (fds == nullptr) {
            found = errno != ENOENT && errno != ESRCH;  // gone is fine; hidden is not
            continue;
        }
        while (const dirent* entry = readdir(fds)) {
            if (entry->d_name[0] == '.' || (pid == self && ourFd == entry->d_name))
                continue;
            struct stat other {};
            if (stat((fdFolder + "/" + entry->d_name).c_str(), &other) == 0 && S_ISCHR(other.st_mode) &&
                other.st_rdev == own.st_rdev) {
                found = true;
                break;
            }
        }
        closedir(fds);
    }
    closedir(proc);
    return found;
}

// A pseudo-terminal's slave keeps TIOCEXCL after its last close while the master is open, so a
// program that died holding it would leave the port busy until the device end is restarted. The
// flag is stale, and cleared, when nobody else has the tty open: our flock is taken, so no program
// that locks as we do holds it, and /proc shows no other descriptor on the device at all. (Without
// root the kernel refuses our open of such a tty outright; there is nothing to clear then.)
bool ClaimExclusive(int fd)
{
    if (HeldExclusively(fd)) {
        if (OpenElsewhere(fd) || ioctl(fd, TIOCNXCL) != 0)
            return false;
    }
    return ioctl(fd, TIOCEXCL) == 0;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Every call on a handle that is not an open port fails with this reason.
BOOL NotAPort()
{
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*shareMode*/, void* /*security*/, DWORD disposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/)
{
    // A port is always opened exclusively and unbuffered, whatever the share mode and flags say.
    const int mode = OpenMode(access);
    if (name == nullptr || mode < 0 || disposition != OPEN_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string path = CommDevicePath(name);
    if (path.empty())
        return Fail(ERROR_FILE_NOT_FOUND);

    OpenFd fd(OpenPath(path, mode));
    if (fd.Get() < 0)
        return Fail(ErrorFromErrno(errno));
    if (!isatty(fd.Get()))
        return Fail(ERROR_INVALID_FUNCTION);
    // flock first: it is what keeps out a second opener running as root, and it must not be
    // taken over by setting TIOCEXCL on a port someone else holds.
    if (!LockPort(fd.Get()))
        return Fail(ErrorFromErrno(errno));
    if (!ClaimExclusive(fd.Get()))
        return Fail(ERROR_SHARING_VIOLATION);

    auto port = std::make_unique<comm::CommPort>();
    port->m_fd = fd.Release();
    comm::MakeBinary(port->m_fd);
    comm::ReadLineSettings(port->m_fd, port->m_dcb);
    SetLastError(ERROR_SUCCESS);
    return comm::AdoptPort(std::move(port));
}

BOOL CloseHandle(HANDLE handle)
{
    const std::unique_ptr<comm::CommPort> port = comm::ReleasePort(handle);
    if (!port)
        return NotAPort();
    // The exclusive flag belongs to the tty, not to our descriptor: a pseudo-terminal's slave
    // keeps it after the last close while its master is open, and would refuse every later open.
    ioctl(port->m_fd, TIOCNXCL);
    flock(port->m_fd, LOCK_UN);
    return close(port->m_fd) == 0 ? TRUE : FALSE;
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || timeouts == nullptr)
        return NotAPort();
    *timeouts = port->m_timeouts;
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts)
{
    comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || timeouts == nullptr)
        return NotAPort();
    port->m_timeouts = *timeouts;
    return TRUE;
}

BOOL GetCommState(HANDLE handle, DCB* dcb)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || dcb == nullptr)
        return NotAPort();
    DCB state = port->m_dcb;
    if (!comm::ReadLineSettings(port->m_fd, state)) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    state.DCBlength = sizeof(DCB);
    *dcb = state;
    return TRUE;
}

BOOL SetCommState(HANDLE handle, const DCB* dcb)
{
    comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || dcb == nullptr)
        return NotAPort();
    if (!comm::WriteLineSettings(port->m_fd, *dcb)) {
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    port->m_dcb = *dcb;
    return TRUE;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* bytesRead, void* overlapped)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || overlapped != nullptr || (buffer == nullptr && toRead != 0))
        return NotAPort();
    if (toRead == 0)
        return TRUE;
    const comm::IoResult result =
        comm::ReadWithin(port->m_fd, static_cast<BYTE*>(buffer), toRead, comm::PlanRead(port->m_timeouts, toRead));
    if (bytesRead != nullptr)
        *bytesRead = static_cast<DWORD>(result.m_moved);
    if (result.m_lineFailed) {
        SetLastError(ERROR_DEV_NOT_EXIST);  // hung up, or the device went away
        return FALSE;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* bytesWritten, void* overlapped)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr || overlapped != nullptr || (buffer == nullptr && toWrite != 0))
        return NotAPort();
    if (toWrite == 0)
        return TRUE;
    const comm::IoResult result = comm::WriteWithin(port->m_fd, static_cast<const BYTE*>(buffer), toWrite,
                                                    comm::WriteLimitMs(port->m_timeouts, toWrite));
    if (bytesWritten != nullptr)
        *bytesWritten = static_cast<DWORD>(result.m_moved);
    if (result.m_lineFailed || result.m_moved != toWrite) {
        SetLastError(result.m_lineFailed ? ERROR_DEV_NOT_EXIST : ERROR_NOT_READY);
        return FALSE;
    }
    // A write is done when its bytes have left the port, not when the kernel took them: a reply
    // awaited right after it is then timed from the end of the command, as the device sees it.
    return comm::WaitUntilSent(port->m_fd, port->m_timeouts) ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr)
        return NotAPort();
    return comm::WaitUntilSent(port->m_fd, port->m_timeouts) ? TRUE : FALSE;
}

BOOL PurgeComm(HANDLE handle, DWORD flags)
{
    const comm::CommPort* port = comm::FindPort(handle);
    if (port == nullptr)
        return NotAPort();
    return comm::DiscardQueues(port->m_fd, (flags & PURGE_RXCLEAR) != 0, (flags & PURGE_TXCLEAR) != 0) ? TRUE : FALSE;
}
