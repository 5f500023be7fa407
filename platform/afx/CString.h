// CString: the framework's text. It holds UTF-8, the multibyte code page of this platform, so a
// "character" here is a byte, as in the original's single-byte code page; texts that must be cut
// by character (a path, say) use the Utf8 helpers below.
#pragma once

#include "AfxTypes.h"

#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}  // NOLINT: implicit, as LPCTSTR is
    CString(const char* text, int length) : m_text(text, static_cast<std::size_t>(length)) {}
    CString(std::string text) : m_text(std::move(text)) {}  // NOLINT
    CString(std::string_view text) : m_text(text) {}        // NOLINT

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    // Compare as the platform's multibyte comparison does: byte by byte, 0 when equal.
    int Compare(LPCTSTR other) const;

    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));

    // Loads string resource id; an id the string table does not hold gives an empty text and FALSE.
    BOOL LoadString(UINT id);

    operator LPCTSTR() const { return m_text.c_str(); }  // NOLINT: the framework's conversion
    const std::string& str() const { return m_text; }

    CString& operator=(LPCTSTR text)
    {
        m_text = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(LPCTSTR text)
    {
        m_text += text ? text : "";
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_text += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, LPCTSTR b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(LPCTSTR a, const CString& b) { return CString((a ? a : "") + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.m_text == (b ? b : ""); }

private:
    std::string m_text;
};

// The number of bytes taken by the last n characters of a UTF-8 text (all of it when shorter).
std::size_t Utf8TailBytes(std::string_view text, int characters);
