#include "SystemWin32.h"

#include <windows.h>

namespace afx_win32 {

namespace {

std::wstring Convert(const std::string& text, DWORD flags, bool& valid)
{
    valid = true;
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        valid = false;
        return {};
    }
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, text.data(), size, out.data(), length);
    return out;
}

}  // namespace

bool Utf8ToUtf16(const std::string& text, std::wstring& out)
{
    bool valid = false;
    out = Convert(text, MB_ERR_INVALID_CHARS, valid);
    return valid;
}

std::wstring Utf16(const std::string& text)
{
    bool valid = false;
    return Convert(text, 0, valid);
}

std::string Utf8(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string Utf8(const std::wstring& text)
{
    return Utf8(text.data(), text.size());
}

std::string Utf8FromCodePage(unsigned codePage, const std::string& bytes)
{
    // Byte by byte, so that one undefined byte costs one replacement character and no more.
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        wchar_t ch = 0;
        // A single-byte code page gives a C1 control only for a byte it leaves undefined (0x98 of
        // 1251), which some systems pass through instead of refusing.
        if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &ch, 1) != 1 || (ch >= 0x80 && ch <= 0x9F))
            ch = 0xFFFD;
        wide.push_back(ch);
    }
    return Utf8(wide);
}

std::string ProgramFilePath()
{
    // Paths may be longer than MAX_PATH; the buffer grows until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return "kovra";
        if (n < path.size()) {
            path.resize(n);
            return Utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

bool MoveOver(const std::wstring& from, const std::wstring& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsReadOnlyFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace afx_win32
