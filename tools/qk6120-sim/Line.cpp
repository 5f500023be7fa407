#include "Line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qk6120 {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// Raw 9600 8N2. On a pseudo-terminal master this also sets the slave's line discipline, so no
// echo or line editing touches the bytes before the program gets to set its own mode.
void MakeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

Line::~Line()
{
    Close();
}

bool Line::OpenPty(std::string* error)
{
    Close();
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return Fail(error, "posix_openpt");
    char name[128] = {};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return Fail(error, "pseudo-terminal set-up");
    }
    if (!Take(fd, true, error))
        return false;
    m_slavePath = name;
    return true;
}

bool Line::OpenDevice(const std::string& path, std::string* error)
{
    Close();
    m_slavePath.clear();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, "open " + path);
    return Take(fd, true, error);
}

bool Line::Attach(int fd, bool owned, std::string* error)
{
    Close();
    m_slavePath.clear();
    return Take(fd, owned, error);
}

bool Line::Take(int fd, bool owned, std::string* error)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        const int saved = errno;
        if (owned)
            ::close(fd);
        errno = saved;
        return Fail(error, "fcntl");
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct stat info {};
    m_socket = fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    if (isatty(fd))
        MakeRaw(fd);
    m_fd = fd;
    m_owned = owned;
    return true;
}

void Line::HangUp()
{
    // A descriptor we do not own is not ours to close; a socket can still be shut for its peer.
    if (m_fd >= 0 && m_socket)
        shutdown(m_fd, SHUT_RDWR);
    Close();
}

void Line::Close()
{
    if (m_fd >= 0 && m_owned)
        ::close(m_fd);
    m_fd = -1;
    m_owned = false;
    m_socket = false;
}

}  // namespace qk6120
