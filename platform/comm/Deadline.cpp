#include "Deadline.h"

#include <algorithm>

namespace comm {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// A time-out field can ask for up to 2^32 x 2^32 ms; anything past about 35 years is treated
// as that, which keeps the nanosecond arithmetic inside 64 bits.
constexpr std::uint64_t kLongestMs = std::uint64_t{1} << 40;

std::int64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

Deadline Deadline::Never()
{
    return Deadline(true, 0);
}

Deadline Deadline::InMs(std::uint64_t ms)
{
    const auto clamped = static_cast<std::int64_t>(std::min(ms, kLongestMs));
    return Deadline(false, NowNs() + clamped * kNsPerMs);
}

bool Deadline::HasPassed() const
{
    return !m_never && NowNs() >= m_atNs;
}

Deadline Deadline::Earlier(const Deadline& other) const
{
    if (m_never)
        return other;
    if (other.m_never)
        return *this;
    return m_atNs <= other.m_atNs ? *this : other;
}

const timespec* Deadline::Left(timespec& storage) const
{
    if (m_never)
        return nullptr;
    const std::int64_t left = std::max<std::int64_t>(0, m_atNs - NowNs());
    storage.tv_sec = static_cast<time_t>(left / kNsPerSecond);
    storage.tv_nsec = static_cast<long>(left % kNsPerSecond);
    return &storage;
}

}  // namespace comm
