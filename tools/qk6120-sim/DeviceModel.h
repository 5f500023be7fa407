// A model of the QK6120 on a serial line, for tests (in-process) and for the demo (qk6120-sim).
//
// It serves one line (a new pseudo-terminal, a device path or a descriptor) on a thread of its own:
// it answers the six commands from a DeviceState, takes firmware writes and keeps what they carried,
// misbehaves as scripted by Faults, and, when paced, takes as long as a 9600-baud 8N2 line would.
// Every byte in and out is logged with its monotonic time. All members are safe to call from any
// thread at any time; state and faults changed while running apply to the next reply made.
#pragma once

#include "ByteLog.h"
#include "Bytes.h"
#include "DeviceState.h"
#include "Faults.h"
#include "Line.h"
#include "Protocol.h"
#include "Records.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qk6120 {

class DeviceModel {
public:
    using Clock = std::chrono::steady_clock;

    DeviceModel();
    ~DeviceModel();  // stops the thread and closes the line
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;

    // The line, chosen before Start(); each replaces the one before.
    bool OpenPty(std::string* error = nullptr);  // then the program opens SlavePath()
    bool OpenDevice(const std::string& path, std::string* error = nullptr);
    bool AttachFd(int fd, bool takeOwnership, std::string* error = nullptr);
    std::string SlavePath() const;

    // Start() needs an open line and returns false without one. Stop() returns promptly, even with
    // paced or late bytes still queued (they stay queued for a later Start()).
    bool Start();
    void Stop();
    bool IsRunning() const;
    bool IsHungUp() const;  // the hang-up fault has closed the line; it stays closed

    // Device state.
    void SetState(const DeviceState& state);
    DeviceState State() const;
    void SetReadings(const std::array<float, 4>& readings);
    void SetReading(int index, float value);  // index 0..3 for T1..T4
    void SetFlags(std::uint8_t flags);
    void SetBattery(std::uint16_t battery);
    void SetVersion(Bytes bytes);             // raw bytes; only the first 255 can be announced
    void SetVersion(std::string_view bytes);  // the same, from a byte string
    void SetAcceptByte(std::uint8_t byte);    // also turns sum echoing off
    void SetAcceptEchoesSum(bool on);

    // Faults; see Faults.h.
    void SetFaults(const Faults& faults);  // also restarts the random garbage from faults.seed
    Faults GetFaults() const;
    void ClearFaults();

    // Line behaviour.
    void SetPacing(bool on);  // 9600 baud 8N2 both ways; applies to bytes read and replies made after
    bool Pacing() const;
    // A write whose line stays quiet this long is dropped and the device listens for commands
    // again; zero waits for ever.
    void SetWriteIdleTimeout(std::chrono::milliseconds timeout);
    // Each write, however it ends, leaves header + complete blocks in this file (empty: none).
    void SetSaveImagePath(std::string path);
    bool SetLogFile(const std::string& path, std::string* error = nullptr);
    void SetLogLimit(std::size_t entries);

    // Observation (snapshots).
    std::vector<LogEntry> Log() const;
    std::vector<Note> Notes() const;
    Bytes Received() const;  // the received bytes of the log, in order
    Bytes Sent() const;      // the sent bytes of the log, in order
    void ClearLog();
    Counters GetCounters() const;
    std::vector<WriteRecord> Writes() const;
    std::optional<WriteRecord> LastWrite() const;
    Clock::time_point Origin() const { return m_origin; }  // time zero of the log file

    // Waiting without blind sleeps; each returns false when the time-out ran out first.
    bool WaitFor(const std::function<bool(const Counters&)>& done, std::chrono::milliseconds timeout) const;
    bool WaitForCommands(std::uint64_t count, std::chrono::milliseconds timeout) const;  // known commands taken
    bool WaitForCommand(char command, std::uint64_t count, std::chrono::milliseconds timeout) const;
    bool WaitForBytesReceived(std::uint64_t count, std::chrono::milliseconds timeout) const;
    bool WaitForWritesEnded(std::uint64_t count, std::chrono::milliseconds timeout) const;
    // Everything read has been taken and every reply made has gone out (or the line is gone).
    bool WaitForRepliesSent(std::chrono::milliseconds timeout) const;
    bool WaitForHangUp(std::chrono::milliseconds timeout) const;

private:
    struct RxItem {
        std::uint8_t byte;
        Clock::time_point arrival;
    };
    struct TxItem {
        std::uint8_t byte;
        Clock::time_point due;
        bool hangUp;  // not a byte: close the line here
    };

    void ResetLine();
    void Run();
    void LookForPeer();
    void ReadLine(Clock::time_point now);
    void TakeArrived(Clock::time_point now);
    void SendDue(Clock::time_point now);
    void Schedule(const Action& action, Clock::time_point reference);
    void BeginHangUp(Clock::time_point now);
    void FinishHangUp(Clock::time_point now);
    void AbandonIdleWrite(Clock::time_point now);
    void WriteEnded(Clock::time_point now);
    void TakeNotes();
    std::optional<Clock::time_point> NextDeadline() const;
    void Wake();
    template <class Done>
    bool WaitUntil(Done done, std::chrono::milliseconds timeout) const;

    const Clock::time_point m_origin;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;

    Line m_line;
    DeviceState m_state;
    Faults m_faults;
    Protocol m_protocol;
    ByteLog m_log;
    bool m_pacing = false;
    std::chrono::milliseconds m_writeIdleTimeout{2000};
    std::string m_savePath;

    std::deque<RxItem> m_rx;
    std::deque<TxItem> m_tx;
    Clock::time_point m_rxLineFree{};
    Clock::time_point m_txLineFree{};
    Clock::time_point m_lastArrival{};
    bool m_peerAbsent = false;    // nobody holds the other end; look again shortly
    bool m_txBlocked = false;     // the line's buffer is full; wait until it takes bytes again
    bool m_hangUpQueued = false;  // from the decision on, the device no longer listens
    bool m_hangingUp = false;     // waiting for the program to read the last reply
    bool m_hangUpSeenUnread = false;
    int m_hangUpWatch = -1;
    Clock::time_point m_hangUpBy{};
    bool m_hungUp = false;
    bool m_stopping = false;

    std::thread m_thread;
    int m_wake[2] = {-1, -1};
};

}  // namespace qk6120
