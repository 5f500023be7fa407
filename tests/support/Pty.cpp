/*
 * Opens a pseudo-terminal master, grants and unlocks its slave and keeps the slave's path; when
 * any step fails the master is closed and IsOpen reports false. Send and Receive act on the master
 * side only.
 */
#include "Pty.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

Pty::Pty()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return;
    const char* name = grantpt(m_master) == 0 && unlockpt(m_master) == 0 ? ptsname(m_master) : nullptr;
    if (name == nullptr) {
        CloseMaster();
        return;
    }
    m_slavePath = name;
}

Pty::~Pty()
{
    CloseMaster();
}

void Pty::CloseMaster()
{
    if (m_master >= 0)
        close(m_master);
    m_master = -1;
}

bool Pty::Send(const std::vector<BYTE>& bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; a zero
        // or failed write gives false.
        const ssize_t n = write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<BYTE> Pty::Receive(std::size_t count, int quietMs) const
{
    std::vector<BYTE> received;
    std::vector<BYTE> chunk(4096);
    while (received.size() < count) {
        pollfd entry{m_master, POLLIN, 0};
        // The quiet time restarts with each chunk, so a steady trickle can make the whole call
        // last longer than quietMs.
        if (poll(&entry, 1, quietMs) <= 0 || (entry.revents & POLLIN) == 0)
            break;
        // Reads no more than are still wanted, so bytes past count stay for the next call.
        const ssize_t n = read(m_master, chunk.data(), std::min(chunk.size(), count - received.size()));
        if (n <= 0)
            break;
        received.insert(received.end(), chunk.begin(), chunk.begin() + n);
    }
    return received;
}
