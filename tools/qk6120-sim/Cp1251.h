// UTF-8 to Windows-1251, the device's code page for its version text (glibc iconv).
#pragma once

#include "Bytes.h"

#include <optional>
#include <string_view>

namespace qk6120 {

// nullopt when the text is not valid UTF-8 or holds a character Windows-1251 lacks.
std::optional<Bytes> Utf8ToCp1251(std::string_view text);

}  // namespace qk6120
