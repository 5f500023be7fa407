/*
 * Opens a pseudo-terminal slave, or wraps a descriptor it is given, for the program's side of the
 * tests. Both the path and the descriptor are set non-blocking, so no call waits in read or write;
 * poll does all the waiting within a time-out. Write loops until every byte is out or the line
 * fails. Read collects up to a count of bytes before a deadline. WaitForHangUp reads until end of
 * file or an error shows the other end is gone. The destructor closes the descriptor.
 */
#include "PtyClient.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

PtyClient::PtyClient(const std::string& path)
{
    // O_NOCTTY keeps the slave from becoming the test process's controlling terminal. If open
    // fails, m_fd stays negative and IsOpen reports false.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
        // Raw mode stops the line discipline from translating, buffering or echoing bytes. Without
        // it, replies such as 0x0A or control bytes would be altered.
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
}

PtyClient::PtyClient(int fd) : m_fd(fd)
{
    // From here the object owns the descriptor and closes it in the destructor.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
}

PtyClient::~PtyClient()
{
    Close();
}

void PtyClient::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Setting -1 lets Close be called again, or the destructor run after it, without closing the
    // same number twice.
    m_fd = -1;
}

void PtyClient::Write(const qk6120::Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The poll waits at most 100 ms for room before the write is retried.
            pollfd pfd{m_fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return;  // the line is gone; the test sees that in what it reads
        }
    }
}

void PtyClient::Write(std::string_view bytes)
{
    Write(qk6120::Bytes(bytes.begin(), bytes.end()));
}

qk6120::Bytes PtyClient::Read(std::size_t count, std::chrono::milliseconds timeout)
{
    qk6120::Bytes got;
    const Clock::time_point end = Clock::now() + timeout;
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{m_fd, POLLIN, 0};
        // A time-out or error from poll goes back to the loop, which then stops once the deadline
        // has passed.
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buffer[512];
        // It never reads more than is still wanted, so later bytes stay queued for the next Read.
        const std::size_t want = std::min(sizeof buffer, count - got.size());
        // After a successful poll, 0 means end of file. Any error other than EAGAIN or EINTR also
        // ends the read.
        const ssize_t n = ::read(m_fd, buffer, want);
        if (n > 0)
            got.insert(got.end(), buffer, buffer + n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;  // hung up
    }
    return got;
}

bool PtyClient::WaitForHangUp(std::chrono::milliseconds timeout)
{
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        pollfd pfd{m_fd, POLLIN, 0};
        ::poll(&pfd, 1, 50);
        std::uint8_t byte = 0;
        // A byte that arrives is read and thrown away. Whatever else is in flight is consumed
        // while waiting.
        const ssize_t n = ::read(m_fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
    return false;
}
