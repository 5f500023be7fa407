// The demo's slow drift of the device state, so that a live window visibly changes.
#pragma once

#include "DeviceState.h"

namespace qk6120 {

// `base` as it stands `seconds` after the drift began: readings swing a few units around their
// base values with periods of 20 to 41 s, the battery by 40 counts over a minute, and one flag
// after another is toggled for 3 s each.
DeviceState Drift(const DeviceState& base, double seconds);

}  // namespace qk6120
