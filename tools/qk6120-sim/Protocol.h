// The device's side of the command protocol as a state machine over received bytes: no line, no
// clock, no threads, so every rule can be driven byte by byte.
#pragma once

#include "Bytes.h"
#include "DeviceState.h"
#include "Faults.h"
#include "Records.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qk6120 {

// What the device does after taking one byte.
struct Action {
    Bytes reply;                         // to send, in order (already shaped by the faults)
    std::chrono::milliseconds delay{0};  // before the first byte of it
    std::chrono::milliseconds gap{0};    // between two bytes of it
    bool hangUp = false;                 // close the line once this reply has gone out
    bool writeEnded = false;             // this byte ended a write (see Writes().back())
};

class Protocol {
public:
    explicit Protocol(std::uint32_t seed = 1);

    Action Take(std::uint8_t byte, const DeviceState& state, const Faults& faults);

    bool InWrite() const { return m_phase != Phase::Command; }
    // Ends a write that stalled; false when none was in progress.
    bool Abandon();

    void Reseed(std::uint32_t seed) { m_random.seed(seed); }
    void CountSent(std::size_t bytes) { m_counters.bytesSent += bytes; }

    const Counters& GetCounters() const { return m_counters; }
    const std::vector<WriteRecord>& Writes() const { return m_writes; }
    // Notes made since the last call (unknown bytes, rejected blocks, writes begun and ended).
    std::vector<std::string> TakeNotes();

private:
    enum class Phase { Command, Header, Block };

    Action TakeCommand(std::uint8_t byte, const DeviceState& state, const Faults& faults);
    Action TakeHeaderByte(std::uint8_t byte, const Faults& faults);
    void AddStray(const Faults& faults, const std::string& after, Action& action);
    Action TakeBlockByte(std::uint8_t byte, const DeviceState& state, const Faults& faults);
    void EndWrite(WriteEnd end, Action& action);
    void AddNote(std::string text);

    Phase m_phase = Phase::Command;
    Bytes m_block;
    Counters m_counters;
    std::vector<WriteRecord> m_writes;
    std::vector<std::string> m_notes;
    std::mt19937 m_random;
};

}  // namespace qk6120
