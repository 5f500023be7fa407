// A point in time on CLOCK_MONOTONIC, or none at all. Waits on the serial line are planned as
// deadlines rather than as durations, so that a poll() cut short by a signal or by a byte that
// does not finish the transfer resumes with the time really left, never with a fresh period.
#pragma once

#include <cstdint>
#include <ctime>

namespace comm {

class Deadline {
public:
    static Deadline Never();
    static Deadline InMs(std::uint64_t ms);

    bool HasPassed() const;
    Deadline Earlier(const Deadline& other) const;

    // The time left, for ppoll(): nullptr when there is no deadline (wait without limit), zero
    // once it has passed.
    const timespec* Left(timespec& storage) const;

private:
    Deadline(bool never, std::int64_t atNs) : m_never(never), m_atNs(atNs) {}

    bool m_never;
    std::int64_t m_atNs;
};

}  // namespace comm
