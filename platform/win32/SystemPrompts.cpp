// Message boxes and the open-file dialog as the system shows them.
#include "System.h"

#include "platform/afx/SystemWin32.h"

#include <windows.h>
#include <commdlg.h>

namespace w32 {

namespace {

// A box or file dialog belongs to the window the user is working in.
HWND Owner()
{
    return GetActiveWindow();
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    const std::wstring wideText = afx_win32::Utf16(text);
    const std::wstring wideCaption = afx_win32::Utf16(caption);
    return MessageBoxW(Owner(), wideText.c_str(), wideCaption.c_str(), type);
}

bool OpenFileName(const std::string& filter, std::uint32_t flags, std::string& path)
{
    path.clear();
    // "Name|pattern|...|" becomes the system's "Name\0pattern\0...\0\0"; the names stay as written.
    std::wstring filters = afx_win32::Utf16(filter);
    for (wchar_t& ch : filters)
        if (ch == L'|')
            ch = L'\0';
    filters.push_back(L'\0');
    filters.push_back(L'\0');

    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner();
    dialog.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = flags | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog))
        return false;
    path = afx_win32::Utf8(file.c_str(), wcslen(file.c_str()));
    return true;
}

}  // namespace w32
