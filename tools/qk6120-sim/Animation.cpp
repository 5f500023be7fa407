/*
 * Computes the simulator's animated state from a fixed base and the elapsed seconds, without
 * keeping state of its own, so the same seconds always give the same result.
 */
#include "Animation.h"

#include <algorithm>
#include <cmath>

namespace qk6120 {

DeviceState Drift(const DeviceState& base, double seconds)
{
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kPeriods[4] = {20.0, 27.0, 33.0, 41.0};
    DeviceState state = base;
    for (std::size_t i = 0; i < 4; ++i) {
        const double amplitude = 2.0 + 0.5 * static_cast<double>(i);
        state.readings[i] = static_cast<float>(base.readings[i] + amplitude * std::sin(kTwoPi * seconds / kPeriods[i]));
    }
    const double battery = base.battery + 40.0 * std::sin(kTwoPi * seconds / 60.0);
    // Rounding and clamping keep the battery within 16 bits: a base of 65530 at its peak of +40
    // gives 65535.
    state.battery = static_cast<std::uint16_t>(std::clamp(std::lround(battery), 0L, 65535L));
    // Five 3-second steps: the flags as given, then flag 1 to flag 4 toggled in turn.
    const long step = static_cast<long>(std::floor(std::max(0.0, seconds) / 3.0)) % 5;
    // Step 1 (3 to under 6 s) toggles 0x80 and step 4 toggles 0x10. Negative times count as step 0
    // and leave the flags as given.
    if (step > 0)
        state.flags = static_cast<std::uint8_t>(base.flags ^ (0x80 >> (step - 1)));
    return state;
}

}  // namespace qk6120
