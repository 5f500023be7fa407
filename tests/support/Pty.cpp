#include "Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

Pty::Pty()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = ptsname(m_master);
    termios raw{};
    tcgetattr(m_master, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_master, TCSANOW, &raw);
    // Without an open slave, the master reads EIO between the program's opens.
    m_keepOpen = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

Pty::~Pty()
{
    if (m_keepOpen >= 0)
        close(m_keepOpen);
    if (m_master >= 0)
        close(m_master);
}

std::string Pty::ReadAvailable(int timeoutMs)
{
    std::string bytes;
    pollfd p{m_master, POLLIN, 0};
    int wait = timeoutMs;
    while (poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        wait = 20;
    }
    return bytes;
}

void Pty::Write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw std::runtime_error("pty write failed");
        done += static_cast<std::size_t>(n);
    }
}
