/*
 * Gives CString its byte-indexed substrings, comparison, printf-style formatting and string-table
 * loading, plus a helper that measures a UTF-8 tail in characters. Every index and count goes
 * through Clamp, so arguments out of range shorten the result rather than fail.
 */
#include "CString.h"

#include "Resources.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Maps a signed count into [0, limit]: Clamp(-3, 5) is 0 and Clamp(9, 5) is 5.
std::size_t Clamp(int value, std::size_t limit)
{
    if (value < 0)
        return 0;
    return std::min(static_cast<std::size_t>(value), limit);
}

}  // namespace

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, Clamp(count, m_text.size())));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(Clamp(first, m_text.size())));
}

CString CString::Mid(int first, int count) const
{
    const std::size_t start = Clamp(first, m_text.size());
    // The count is clamped to what is left after start, so Mid(2, 10) on "abcd" gives "cd".
    return CString(m_text.substr(start, Clamp(count, m_text.size() - start)));
}

CString CString::Right(int count) const
{
    const std::size_t n = Clamp(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

int CString::Compare(LPCTSTR other) const
{
    const int r = std::strcmp(m_text.c_str(), other ? other : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first pass only measures, and it uses a copy because a va_list cannot be used again
    // after vsnprintf has consumed it.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_text.clear();
    } else {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        m_text.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    const char* text = AfxFindString(id);
    m_text = text ? text : "";
    return text != nullptr;
}

std::size_t Utf8TailBytes(std::string_view text, int characters)
{
    std::size_t pos = text.size();
    // For "aé" (bytes 61 C3 A9) and one character, pos goes from 3 to 2, then past the
    // continuation byte A9 to 1, so the result is 2 bytes.
    for (int i = 0; i < characters && pos > 0; ++i) {
        --pos;
        // Step back over continuation bytes (10xxxxxx) to the character's lead byte.
        while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            --pos;
    }
    return text.size() - pos;
}
