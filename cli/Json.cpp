/*
 * Writes the small pieces of JSON the tool emits. JsonString copies ASCII and escapes quote,
 * backslash and control characters. It copies bytes of 0x80 or more only as whole valid UTF-8
 * sequences, checked by Utf8Length. JsonFloat gives the shortest round-trip decimal and quotes
 * values that are not finite. JsonOr passes a literal through unchanged, or gives null.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    // An ASCII byte is a sequence of its own.
    if (lead < 0x80)
        return 1;
    // The lead byte's high bits give the sequence length, the smallest code point that length may
    // carry (to refuse overlong forms) and the payload bits it starts with.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        // Each continuation byte must be 10xxxxxx and adds six bits. Example: E2 82 AC gives 0x2,
        // then 0x82, then 0x20AC, which is at least 0x800, so the length is 3.
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3Fu);
    }
    // Refuses overlong forms, values past U+10FFFF and UTF-16 surrogates.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            // Only the one bad byte is replaced, then scanning resumes at the next byte, so a
            // following valid sequence survives.
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonFloat(float value)
{
    if (std::isnan(value))
        return "\"NaN\"";
    if (std::isinf(value))
        return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[32];
    // to_chars with no format argument gives the shortest text that reads back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string JsonOr(const std::optional<std::string>& literal)
{
    return literal ? *literal : "null";
}
