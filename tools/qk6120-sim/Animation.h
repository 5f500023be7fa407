// The demo's slow drift of the device state, so that a live window visibly changes.
#pragma once

#include "DeviceState.h"

namespace qk6120 {

// `base` as it stands `seconds` after the drift began (at 0 it is `base`): readings swing a few
// units around their base values with periods of 20 to 41 s, the battery by 40 counts over a
// minute, and every 3 s the flags change: as given, then flag 1 to flag 4 toggled in turn.
DeviceState Drift(const DeviceState& base, double seconds);

}  // namespace qk6120
