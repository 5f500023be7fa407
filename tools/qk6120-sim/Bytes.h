// The one byte-string type of the device model.
#pragma once

#include <cstdint>
#include <vector>

namespace qk6120 {

using Bytes = std::vector<std::uint8_t>;

}  // namespace qk6120
