// The little JSON kovractl writes: strings and numbers, one object per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A JSON string literal, quotes included. Bytes that are not valid UTF-8 become U+FFFD, so a
// strange file name or device text never makes a line a parser refuses.
std::string JsonString(std::string_view text);
// The shortest decimal that reads back as the same single-precision value; a value that is not
// finite, which JSON has no number for, as the string "NaN", "Infinity" or "-Infinity".
std::string JsonFloat(float value);
std::string JsonOr(const std::optional<std::string>& literal);  // the literal, or null
