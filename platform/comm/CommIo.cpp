#include "CommIo.h"

#include "Deadline.h"
#include "Termios.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace comm {

namespace {

constexpr DWORD kMaxDword = 0xFFFFFFFF;
constexpr short kLineGone = POLLHUP | POLLERR | POLLNVAL;
constexpr long kQueuePollNs = 2'000'000;  // about two characters at 9600 baud

// Waits for events on fd until the deadline. Returns false on a poll error; sets peerGone when
// the descriptor reports a hang-up or an error, which no later byte can undo.
bool WaitFor(int fd, short events, const Deadline& until, bool& peerGone)
{
    pollfd entry{fd, events, 0};
    timespec left{};
    const int ready = ppoll(&entry, 1, until.Left(left), nullptr);
    if (ready < 0)
        return errno == EINTR;
    if (ready > 0 && (entry.revents & kLineGone) != 0)
        peerGone = true;
    return true;
}

}  // namespace

ReadPlan PlanRead(const COMMTIMEOUTS& timeouts, DWORD count)
{
    ReadPlan plan;
    const DWORD interval = timeouts.ReadIntervalTimeout;
    const DWORD multiplier = timeouts.ReadTotalTimeoutMultiplier;
    const DWORD constant = timeouts.ReadTotalTimeoutConstant;
    if (interval == kMaxDword && multiplier == 0 && constant == 0) {
        plan.m_limited = true;
        return plan;
    }
    if (interval == kMaxDword && multiplier == kMaxDword && constant != 0 && constant != kMaxDword) {
        plan.m_limited = true;
        plan.m_totalMs = constant;
        plan.m_anyByte = true;
        return plan;
    }
    plan.m_limited = multiplier != 0 || constant != 0;
    plan.m_totalMs = std::uint64_t{constant} + std::uint64_t{multiplier} * count;
    plan.m_intervalMs = interval;
    return plan;
}

std::optional<std::uint64_t> WriteLimitMs(const COMMTIMEOUTS& timeouts, DWORD count)
{
    if (timeouts.WriteTotalTimeoutConstant == 0 && timeouts.WriteTotalTimeoutMultiplier == 0)
        return std::nullopt;
    return std::uint64_t{timeouts.WriteTotalTimeoutConstant} +
           std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * count;
}

IoResult ReadWithin(int fd, BYTE* buffer, std::size_t count, const ReadPlan& plan)
{
    IoResult result;
    const Deadline total = plan.m_limited ? Deadline::InMs(plan.m_totalMs) : Deadline::Never();
    Deadline sinceLastByte = Deadline::Never();
    bool peerGone = false;
    while (result.m_moved < count) {
        const ssize_t got = read(fd, buffer + result.m_moved, count - result.m_moved);
        if (got > 0) {
            result.m_moved += static_cast<std::size_t>(got);
            if (plan.m_anyByte)
                break;
            if (plan.m_intervalMs != 0)
                sinceLastByte = Deadline::InMs(plan.m_intervalMs);
            continue;
        }
        // 0 is a hang-up only when poll says so: a tty left at VMIN = 0 by its last user also
        // answers 0 when it simply has nothing yet.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN) {
            result.m_lineFailed = true;
            break;
        }
        if (peerGone) {
            result.m_lineFailed = true;
            break;
        }
        const Deadline until = total.Earlier(sinceLastByte);
        if (until.HasPassed())
            break;
        if (!WaitFor(fd, POLLIN, until, peerGone)) {
            result.m_lineFailed = true;
            break;
        }
    }
    return result;
}

IoResult WriteWithin(int fd, const BYTE* buffer, std::size_t count, std::optional<std::uint64_t> limitMs)
{
    IoResult result;
    const Deadline until = limitMs ? Deadline::InMs(*limitMs) : Deadline::Never();
    bool peerGone = false;
    while (result.m_moved < count) {
        const ssize_t sent = write(fd, buffer + result.m_moved, count - result.m_moved);
        if (sent > 0) {
            result.m_moved += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN) {
            result.m_lineFailed = true;
            break;
        }
        // The output queue is full: wait for room rather than give up at the first EAGAIN.
        if (peerGone) {
            result.m_lineFailed = true;
            break;
        }
        if (until.HasPassed())
            break;
        if (!WaitFor(fd, POLLOUT, until, peerGone)) {
            result.m_lineFailed = true;
            break;
        }
    }
    return result;
}

bool WaitUntilSent(int fd, const COMMTIMEOUTS& timeouts)
{
    int lastQueued = -1;
    Deadline stall = Deadline::Never();
    for (;;) {
        int queued = 0;
        // Without a queue count (or once it is empty) tcdrain has only the last characters to
        // wait for, which the serial drivers bound by the character time themselves.
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return DrainLine(fd);
        if (lastQueued < 0 || queued < lastQueued) {
            const auto limit = WriteLimitMs(timeouts, static_cast<DWORD>(queued));
            stall = limit ? Deadline::InMs(*limit) : Deadline::Never();
        }
        lastQueued = queued;
        if (stall.HasPassed())
            return false;
        const timespec pause{0, kQueuePollNs};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace comm
