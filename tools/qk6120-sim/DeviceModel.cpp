/*
 * Simulates the device on a serial line from one service thread. Run works under m_mutex: it
 * queues received bytes with paced arrival times, feeds them to the protocol when due, turns each
 * resulting Action into timed reply items, writes those that are due, and finishes hang-ups and
 * idle writes. It releases the lock only while ppoll waits on the line, the wake pipe or the next
 * deadline. Setters and observers take the same mutex, and waiters block on m_changed, which Run
 * notifies on every pass. A line must be opened before Start.
 */
#include "DeviceModel.h"

#include "Pacing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qk6120 {

namespace {

// How soon to look again for the other end after it went away (the program closed the slave).
constexpr auto kPeerRetry = std::chrono::milliseconds(20);
// Hanging up: how long the program may take to read the last reply, and how often to look.
constexpr auto kHangUpReadLimit = std::chrono::milliseconds(1000);
constexpr auto kHangUpPoll = std::chrono::milliseconds(2);

// Reads errno, so it must be called right after the call that failed.
std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

DeviceModel::DeviceModel() : m_origin(Clock::now()), m_log(m_origin)
{
    // Both ends are non-blocking, so draining stops at EAGAIN and Wake never blocks. If pipe
    // fails, Start refuses to run.
    if (pipe(m_wake) == 0) {
        for (int fd : m_wake) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
}

DeviceModel::~DeviceModel()
{
    // The thread is joined before the pipe closes, because Run polls its read end.
    Stop();
    if (m_hangUpWatch >= 0)
        ::close(m_hangUpWatch);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

// ---- line and thread -------------------------------------------------------------------------

bool DeviceModel::OpenPty(std::string* error)
{
    std::lock_guard lock(m_mutex);
    // The service thread uses m_line and the queues, so the line may change only while the thread
    // is stopped. The same check guards OpenDevice and AttachFd.
    if (m_thread.joinable()) {
        if (error)
            *error = "the model is running";
        return false;
    }
    ResetLine();
    return m_line.OpenPty(error);
}

bool DeviceModel::OpenDevice(const std::string& path, std::string* error)
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) {
        if (error)
            *error = "the model is running";
        return false;
    }
    ResetLine();
    return m_line.OpenDevice(path, error);
}

bool DeviceModel::AttachFd(int fd, bool takeOwnership, std::string* error)
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) {
        if (error)
            *error = "the model is running";
        return false;
    }
    ResetLine();
    return m_line.Attach(fd, takeOwnership, error);
}

// Called with m_mutex held, just before a new line is opened.
void DeviceModel::ResetLine()
{
    // Whatever was queued for or promised on the line before belongs to that line.
    if (m_hangUpWatch >= 0)
        ::close(m_hangUpWatch);
    m_hangUpWatch = -1;
    m_hangingUp = false;
    m_hangUpSeenUnread = false;
    m_hangUpQueued = false;
    m_hungUp = false;
    m_txBlocked = false;
    m_peerAbsent = false;
    m_rx.clear();
    m_tx.clear();
}

std::string DeviceModel::SlavePath() const
{
    std::lock_guard lock(m_mutex);
    return m_line.SlavePath();
}

bool DeviceModel::Start()
{
    std::lock_guard lock(m_mutex);
    // Start refuses without an open line or a wake pipe, and while the thread runs.
    if (m_thread.joinable() || !m_line.IsOpen() || m_wake[0] < 0)
        return false;
    m_stopping = false;
    m_peerAbsent = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void DeviceModel::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        // The lock is released before Wake and join, because Run must take the mutex to see
        // m_stopping and leave its loop. Joining while holding the lock would deadlock.
        m_stopping = true;
    }
    Wake();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    // Clearing m_stopping lets Start run again. The final notify lets any waiter recheck its
    // condition once the loop has ended.
    m_stopping = false;
    m_log.Flush();
    m_changed.notify_all();
}

bool DeviceModel::IsRunning() const
{
    std::lock_guard lock(m_mutex);
    // Reports false from the moment Stop sets m_stopping, even though the thread may still be
    // finishing.
    return m_thread.joinable() && !m_stopping;
}

bool DeviceModel::IsHungUp() const
{
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void DeviceModel::Wake()
{
    const char byte = 1;
    // If the pipe is full, this write fails, but the pipe is then already readable, so the loop
    // wakes anyway.
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake[1], &byte, 1);
}

// ---- state and faults ------------------------------------------------------------------------

void DeviceModel::SetState(const DeviceState& state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

DeviceState DeviceModel::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void DeviceModel::SetReadings(const std::array<float, 4>& readings)
{
    std::lock_guard lock(m_mutex);
    m_state.readings = readings;
}

void DeviceModel::SetReading(int index, float value)
{
    std::lock_guard lock(m_mutex);
    if (index >= 0 && index < 4)
        m_state.readings[static_cast<std::size_t>(index)] = value;
}

void DeviceModel::SetFlags(std::uint8_t flags)
{
    std::lock_guard lock(m_mutex);
    m_state.flags = flags;
}

void DeviceModel::SetBattery(std::uint16_t battery)
{
    std::lock_guard lock(m_mutex);
    m_state.battery = battery;
}

void DeviceModel::SetVersion(Bytes bytes)
{
    std::lock_guard lock(m_mutex);
    m_state.version = std::move(bytes);
}

void DeviceModel::SetVersion(std::string_view bytes)
{
    SetVersion(Bytes(bytes.begin(), bytes.end()));
}

void DeviceModel::SetAcceptByte(std::uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    m_state.acceptByte = byte;
    // Setting a fixed byte turns the sum echo off.
    m_state.acceptEchoesSum = false;
}

void DeviceModel::SetAcceptEchoesSum(bool on)
{
    std::lock_guard lock(m_mutex);
    m_state.acceptEchoesSum = on;
}

void DeviceModel::SetFaults(const Faults& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
    // Reseeding on every SetFaults restarts the random garbage from the seed each time faults are
    // set.
    m_protocol.Reseed(faults.seed);
}

Faults DeviceModel::GetFaults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void DeviceModel::ClearFaults()
{
    SetFaults(Faults{});
}

void DeviceModel::SetPacing(bool on)
{
    std::lock_guard lock(m_mutex);
    m_pacing = on;
}

bool DeviceModel::Pacing() const
{
    std::lock_guard lock(m_mutex);
    return m_pacing;
}

void DeviceModel::SetWriteIdleTimeout(std::chrono::milliseconds timeout)
{
    {
        std::lock_guard lock(m_mutex);
        m_writeIdleTimeout = timeout;
    }
    // Wakes the loop so that its next deadline is computed with the new timeout.
    Wake();
}

void DeviceModel::SetSaveImagePath(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_savePath = std::move(path);
}

bool DeviceModel::SetLogFile(const std::string& path, std::string* error)
{
    std::lock_guard lock(m_mutex);
    // An empty path means stop writing the log file, and it always succeeds.
    if (path.empty()) {
        m_log.CloseFile();
        return true;
    }
    return m_log.OpenFile(path, error);
}

void DeviceModel::SetLogLimit(std::size_t entries)
{
    std::lock_guard lock(m_mutex);
    m_log.SetLimit(entries);
}

// ---- observation -----------------------------------------------------------------------------

std::vector<LogEntry> DeviceModel::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log.Entries();
}

std::vector<Note> DeviceModel::Notes() const
{
    std::lock_guard lock(m_mutex);
    return m_log.Notes();
}

// Built from the byte log, so it holds only what the log limit keeps and is emptied by ClearLog.
// Each call copies the whole log.
Bytes DeviceModel::Received() const
{
    Bytes bytes;
    for (const LogEntry& entry : Log())
        if (entry.direction == Direction::Received)
            bytes.push_back(entry.byte);
    return bytes;
}

Bytes DeviceModel::Sent() const
{
    Bytes bytes;
    for (const LogEntry& entry : Log())
        if (entry.direction == Direction::Sent)
            bytes.push_back(entry.byte);
    return bytes;
}

void DeviceModel::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.Clear();
}

Counters DeviceModel::GetCounters() const
{
    std::lock_guard lock(m_mutex);
    return m_protocol.GetCounters();
}

std::vector<WriteRecord> DeviceModel::Writes() const
{
    std::lock_guard lock(m_mutex);
    return m_protocol.Writes();
}

std::optional<WriteRecord> DeviceModel::LastWrite() const
{
    std::lock_guard lock(m_mutex);
    if (m_protocol.Writes().empty())
        return std::nullopt;
    return m_protocol.Writes().back();
}

// Evaluates `done` under m_mutex each time the condition variable wakes. Returns true once it
// holds, or false when the timeout passes with it still false.
template <class Done>
bool DeviceModel::WaitUntil(Done done, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, done);
}

bool DeviceModel::WaitFor(const std::function<bool(const Counters&)>& done, std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return done(m_protocol.GetCounters()); }, timeout);
}

bool DeviceModel::WaitForCommands(std::uint64_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor([count](const Counters& c) { return c.commands >= count; }, timeout);
}

bool DeviceModel::WaitForCommand(char command, std::uint64_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor([=](const Counters& c) { return c.Count(command) >= count; }, timeout);
}

bool DeviceModel::WaitForBytesReceived(std::uint64_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor([count](const Counters& c) { return c.bytesReceived >= count; }, timeout);
}

bool DeviceModel::WaitForWritesEnded(std::uint64_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor([count](const Counters& c) { return c.writesEnded >= count; }, timeout);
}

bool DeviceModel::WaitForRepliesSent(std::chrono::milliseconds timeout) const
{
    // True when both queues are empty, or when the line has been hung up, since the queues are
    // then cleared.
    return WaitUntil([this] { return m_hungUp || (m_rx.empty() && m_tx.empty()); }, timeout);
}

bool DeviceModel::WaitForHangUp(std::chrono::milliseconds timeout) const
{
    return WaitUntil([this] { return m_hungUp; }, timeout);
}

// ---- the service loop ------------------------------------------------------------------------

void DeviceModel::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        // Arrivals are taken before SendDue, so a reply due at once goes out in the same pass. A
        // byte received during a hang-up shortens m_hangUpBy, so FinishHangUp, which runs after
        // it, closes the line in that same pass.
        LookForPeer();
        TakeArrived(now);
        SendDue(now);
        FinishHangUp(now);
        AbandonIdleWrite(now);
        TakeNotes();
        m_log.Flush();
        m_changed.notify_all();

        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        // An absent peer is not polled, because the master would report POLLHUP at once, again and
        // again.
        const bool watchLine = m_line.IsOpen() && !m_hungUp && !m_peerAbsent;
        if (watchLine) {
            // POLLOUT is asked for only after a write was cut short, to learn when the line
            // drains.
            fds[1] = pollfd{m_line.Fd(), static_cast<short>(POLLIN | (m_txBlocked ? POLLOUT : 0)), 0};
            count = 2;
        }

        std::optional<Clock::time_point> deadline = NextDeadline();
        // With an absent peer or a blocked line, the loop looks again every kPeerRetry (20 ms).
        if (m_line.IsOpen() && !m_hungUp && (m_peerAbsent || m_txBlocked)) {
            const Clock::time_point retry = now + kPeerRetry;
            deadline = deadline ? std::min(*deadline, retry) : retry;
        }
        // During a hang-up, the slave's input is checked every 2 ms until m_hangUpBy.
        if (m_hangingUp) {
            const Clock::time_point look = std::min(m_hangUpBy, now + kHangUpPoll);
            deadline = deadline ? std::min(*deadline, look) : look;
        }
        timespec wait{};
        timespec* waitPtr = nullptr;
        if (deadline) {
            // A deadline already past gives a zero wait. Without any deadline, waitPtr stays null
            // and ppoll waits until the line or Wake stirs it.
            const auto left = std::max(std::chrono::nanoseconds(0),
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - now));
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            waitPtr = &wait;
        }

        // Unlocked during the wait, so that setters and observers can run.
        lock.unlock();
        const int ready = ppoll(fds, count, waitPtr, nullptr);
        lock.lock();

        if (ready > 0 && (fds[0].revents & POLLIN)) {
            char sink[64];
            // Empties the pipe completely, so that many Wake calls cause a single pass.
            while (::read(m_wake[0], sink, sizeof sink) > 0) {
            }
        }
        if (ready > 0 && count == 2) {
            if (fds[1].revents & POLLOUT)
                m_txBlocked = false;
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
                ReadLine(Clock::now());
            // A pseudo-terminal master reports a hang-up for as long as no slave is open; polling
            // it again at once would spin, so look again a little later.
            if (fds[1].revents & (POLLHUP | POLLERR))
                m_peerAbsent = true;
        }
    }
}

void DeviceModel::LookForPeer()
{
    // A zero-timeout poll. m_peerAbsent clears as soon as POLLHUP is gone, for example once a
    // program reopens the slave.
    if (!m_peerAbsent || !m_line.IsOpen() || m_hungUp)
        return;
    pollfd pfd{m_line.Fd(), POLLIN, 0};
    if (::poll(&pfd, 1, 0) >= 0)
        m_peerAbsent = (pfd.revents & (POLLHUP | POLLERR)) != 0;
}

void DeviceModel::ReadLine(Clock::time_point now)
{
    std::uint8_t buffer[512];
    // Reads until EAGAIN, end of file or an error, so that one wake-up takes everything pending.
    for (;;) {
        const ssize_t got = ::read(m_line.Fd(), buffer, sizeof buffer);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                // Paced, a byte has arrived only once its 11 bits have crossed the line after the
                // one before it; the pseudo-terminal hands them over at once.
                Clock::time_point arrival = now;
                // Paced at about 1.15 ms a byte, three bytes read together at t with the line free
                // get arrival times of about t+1.15, t+2.29 and t+3.44 ms.
                if (m_pacing)
                    arrival = std::max(now, m_rxLineFree) + kByteTime;
                m_rxLineFree = arrival;
                m_rx.push_back(RxItem{buffer[i], arrival});
            }
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file or EIO: nobody holds the other end (a pseudo-terminal's slave closed).
        m_peerAbsent = true;
        return;
    }
}

void DeviceModel::TakeArrived(Clock::time_point now)
{
    // Takes bytes in order, only those whose arrival time has passed.
    while (!m_rx.empty() && m_rx.front().arrival <= now) {
        const RxItem item = m_rx.front();
        m_rx.pop_front();
        // Logged when taken rather than at the planned arrival.
        m_log.Add(Clock::now(), Direction::Received, item.byte);
        m_lastArrival = item.arrival;
        if (m_hangingUp)
            m_hangUpBy = std::min(m_hangUpBy, now);  // the program has read the last reply
        if (m_hangUpQueued || m_hungUp)
            continue;  // the device is about to drop the line and no longer listens
        const Action action = m_protocol.Take(item.byte, m_state, m_faults);
        TakeNotes();
        // Replies are timed from the byte's arrival rather than from now, so a late pass does not
        // delay them further.
        Schedule(action, item.arrival);
        if (action.writeEnded)
            WriteEnded(now);
    }
}

void DeviceModel::Schedule(const Action& action, Clock::time_point reference)
{
    // For example, for a two-byte paced reply: the first byte is due at max(reference + delay,
    // m_txLineFree) + kByteTime, and the second byte kByteTime after gap past the first.
    Clock::time_point start = reference + action.delay;
    for (std::uint8_t byte : action.reply) {
        Clock::time_point due = std::max(start, m_txLineFree);
        if (m_pacing)
            due += kByteTime;  // the byte is there when its last stop bit is
        m_tx.push_back(TxItem{byte, due, false});
        m_txLineFree = due;
        start = due + action.gap;
    }
    if (action.hangUp) {
        // The hang-up item comes after the last reply byte, so the reply goes out before the line
        // drops.
        m_tx.push_back(TxItem{0, std::max(start, m_txLineFree), true});
        m_hangUpQueued = true;
    }
}

void DeviceModel::SendDue(Clock::time_point now)
{
    // Nothing is sent while blocked. The POLLOUT reply or the retry timer clears m_txBlocked.
    while (!m_tx.empty() && m_tx.front().due <= now && !m_txBlocked) {
        if (m_tx.front().hangUp) {
            m_tx.pop_front();
            BeginHangUp(now);
            return;
        }
        if (!m_line.IsOpen() || m_hungUp) {
            m_tx.clear();
            return;
        }
        Bytes batch;
        // Collects the run of items at the front that are due, stopping at a hang-up item, so each
        // write call takes one batch.
        for (auto it = m_tx.begin(); it != m_tx.end() && it->due <= now && !it->hangUp; ++it)
            batch.push_back(it->byte);
        if (m_peerAbsent) {
            // A pseudo-terminal would keep them for the next program to open the line, where a
            // closed serial port simply misses them.
            m_log.AddNote(now, std::to_string(batch.size()) + " bytes lost: nobody holds the line");
            m_tx.erase(m_tx.begin(), m_tx.begin() + static_cast<std::ptrdiff_t>(batch.size()));
            continue;
        }

        // MSG_NOSIGNAL makes a closed socket peer give EPIPE rather than raise SIGPIPE.
        ssize_t put = m_line.IsSocket() ? ::send(m_line.Fd(), batch.data(), batch.size(), MSG_NOSIGNAL)
                                        : ::write(m_line.Fd(), batch.data(), batch.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_txBlocked = true;
            return;
        }
        if (put < 0) {
            // Like a device talking into an unplugged cable: the bytes are gone.
            m_log.AddNote(now, SystemError("send") + ", " + std::to_string(batch.size()) + " bytes lost");
            m_tx.erase(m_tx.begin(), m_tx.begin() + static_cast<std::ptrdiff_t>(batch.size()));
            continue;
        }
        const Clock::time_point sentAt = Clock::now();
        for (ssize_t i = 0; i < put; ++i)
            m_log.Add(sentAt, Direction::Sent, batch[static_cast<std::size_t>(i)]);
        m_protocol.CountSent(static_cast<std::size_t>(put));
        // Only the bytes written leave the queue. After a short write the rest waits, marked
        // blocked.
        m_tx.erase(m_tx.begin(), m_tx.begin() + put);
        if (static_cast<std::size_t>(put) < batch.size())
            m_txBlocked = true;
    }
}

void DeviceModel::BeginHangUp(Clock::time_point now)
{
    // Closing a pseudo-terminal's master throws away what its slave has not read yet, whereas a
    // real device's last reply stays in the PC's receive buffer when the line drops. So the line
    // is closed once the program has shown that it read the reply: by sending again, or, seen
    // through a slave descriptor of our own, by emptying the slave's input; at the latest after
    // a limit. (A byte written to the master reaches the slave's input a little later, so an empty
    // input counts only after it was seen holding something.)
    m_hangingUp = true;
    m_hangUpSeenUnread = false;
    m_hangUpBy = now + kHangUpReadLimit;
    if (m_line.SlavePath().empty())
        m_hangUpBy = now;  // a device or a descriptor: nothing of ours holds back what was sent
    else if (m_line.IsOpen())
        m_hangUpWatch = ::open(m_line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // If the slave could not be opened, m_hangUpWatch stays -1 and only the time limit applies.
    FinishHangUp(now);
}

void DeviceModel::FinishHangUp(Clock::time_point now)
{
    if (!m_hangingUp)
        return;
    // The line stays open until m_hangUpBy passes, or until the watched slave input is seen full
    // and then empty.
    bool wait = now < m_hangUpBy;
    if (wait && m_hangUpWatch >= 0) {
        int unread = 0;
        if (ioctl(m_hangUpWatch, TIOCINQ, &unread) == 0) {
            if (unread > 0)
                m_hangUpSeenUnread = true;
            else if (m_hangUpSeenUnread)
                wait = false;
        }
    }
    if (wait)
        return;
    if (m_hangUpWatch >= 0)
        ::close(m_hangUpWatch);
    m_hangUpWatch = -1;
    m_line.HangUp();
    m_hangingUp = false;
    m_hangUpQueued = false;
    m_hungUp = true;
    m_tx.clear();
    m_rx.clear();
    m_log.AddNote(now, "line closed (hang-up)");
}

void DeviceModel::AbandonIdleWrite(Clock::time_point now)
{
    // Only an open write with a positive timeout and no bytes still queued can go idle.
    if (!m_protocol.InWrite() || m_writeIdleTimeout.count() <= 0 || !m_rx.empty())
        return;
    // For a 2000 ms timeout and a last arrival at t, the write is abandoned on the first pass at
    // or after t + 2000 ms.
    if (now - m_lastArrival < m_writeIdleTimeout)
        return;
    if (m_protocol.Abandon())
        WriteEnded(now);
}

void DeviceModel::WriteEnded(Clock::time_point now)
{
    TakeNotes();
    // Each finished write overwrites the save file with the image of the latest write.
    if (m_savePath.empty() || m_protocol.Writes().empty())
        return;
    const Bytes image = m_protocol.Writes().back().Image();
    std::FILE* file = std::fopen(m_savePath.c_str(), "wb");
    const bool written = file && std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // The file is closed even when fwrite failed, and a failed close also counts as a failed save.
    const bool closed = file && std::fclose(file) == 0;
    if (written && closed)
        m_log.AddNote(now, "image saved to " + m_savePath + " (" + std::to_string(image.size()) + " bytes)");
    else
        m_log.AddNote(now, SystemError(("saving " + m_savePath).c_str()));
}

void DeviceModel::TakeNotes()
{
    // Stamped when taken, so that a note never appears before the byte that caused it.
    const Clock::time_point at = Clock::now();
    for (std::string& text : m_protocol.TakeNotes())
        m_log.AddNote(at, std::move(text));
}

std::optional<DeviceModel::Clock::time_point> DeviceModel::NextDeadline() const
{
    std::optional<Clock::time_point> deadline;
    auto consider = [&deadline](Clock::time_point t) {
        if (!deadline || t < *deadline)
            deadline = t;
    };
    // The earliest of three times: the next queued arrival, the next reply due while the line is
    // not blocked, and the idle limit of an open write.
    if (!m_rx.empty())
        consider(m_rx.front().arrival);
    if (!m_tx.empty() && !m_txBlocked)
        consider(m_tx.front().due);
    if (m_protocol.InWrite() && m_writeIdleTimeout.count() > 0 && m_rx.empty())
        consider(m_lastArrival + m_writeIdleTimeout);
    return deadline;
}

}  // namespace qk6120
