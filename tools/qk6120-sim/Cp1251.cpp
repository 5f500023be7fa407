/*
 * Converts UTF-8 text to Windows-1251 bytes with a single iconv call, opening and closing a new
 * converter each time. Invalid or truncated UTF-8, a character the code page lacks, or a converter
 * that cannot be opened all give nullopt.
 */
#include "Cp1251.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace qk6120 {

std::optional<Bytes> Utf8ToCp1251(std::string_view text)
{
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input(text);
    Bytes output(input.size() + 1);  // never longer than the UTF-8 it came from
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output.data());
    std::size_t outLeft = output.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // iconv returns (size_t)-1 on a character it cannot convert or on malformed input. Input left
    // over means the text ended in the middle of a character.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace qk6120
