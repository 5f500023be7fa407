// The serial calls over a non-blocking tty descriptor. The descriptor is opened O_NONBLOCK so
// that nothing (open on a line without carrier, a full output queue, a silent peer) can block
// inside the kernel; every wait is a ppoll() bounded by the handle's time-outs (CommIo.cpp).
#include "Comm.h"

#include "CommIo.h"
#include "CommPort.h"
#include "Termios.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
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
    if (HeldExclusively(fd.Get()))
        return Fail(ERROR_SHARING_VIOLATION);
    if (ioctl(fd.Get(), TIOCEXCL) != 0)
        return Fail(ErrorFromErrno(errno));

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
    const comm::IoResult result = comm::ReadWithin(port->m_fd, static_cast<BYTE*>(buffer), toRead,
                                                   comm::PlanRead(port->m_timeouts, toRead));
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
