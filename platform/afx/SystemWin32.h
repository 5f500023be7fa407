// The few system services the core needs on Windows, behind plain C++ types: a file that includes
// <windows.h> cannot include the framework's headers (both name HWND, RECT, DWORD...), so the
// framework's Windows files call these instead. Texts are UTF-8 inside the program and UTF-16
// where they meet the system's wide calls.
#pragma once

#include <string>

namespace afx_win32 {

// False, with out empty, for bytes that are not UTF-8.
bool Utf8ToUtf16(const std::string& text, std::wstring& out);
std::wstring Utf16(const std::string& text);  // invalid bytes become U+FFFD
std::string Utf8(const std::wstring& text);
std::string Utf8(const wchar_t* text, std::size_t length);

// Text in a single-byte code page (1251...) as UTF-8; a byte the code page leaves undefined
// becomes U+FFFD.
std::string Utf8FromCodePage(unsigned codePage, const std::string& bytes);

// The program file's full path ("kovra" when the system does not say).
std::string ProgramFilePath();

// Puts from in the place of to, replacing what was there, in one step of the file system; the
// system's last error tells why when it fails.
bool MoveOver(const std::wstring& from, const std::wstring& to);

// Whether path is a file that carries the system's read-only mark.
bool IsReadOnlyFile(const std::wstring& path);

}  // namespace afx_win32
