// The private INI profile on Windows: %APPDATA%\<appName>.INI (the Windows folder, where such
// profiles once lived, is not writable for users). Read and written as raw text: a value is the
// text after '=' with the blanks around it trimmed, commas and quotes included; writing one value
// rewrites its one line (or adds it) and leaves every other line, comments included, as it was.
// The new file is written beside the old one and moved over it, so the profile is whole or absent.
#include "Profile.h"

#include "LastError.h"
#include "SystemWin32.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const CString& path)
{
    return fs::path(afx_win32::Utf16(path.str()));
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The lines of the file without their line ends; endings tells which end the file uses.
std::vector<std::string> ReadLines(const CString& path, std::string& ending)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ending = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The section a line opens, if it opens one.
std::optional<std::string> SectionOf(const std::string& line)
{
    const std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

// The key a line sets, if it sets one.
std::optional<std::string> KeyOf(const std::string& line)
{
    const std::string text = Trim(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || text.front() == ';' || equals == std::string::npos)
        return std::nullopt;
    return Trim(text.substr(0, equals));
}

struct Found {
    std::optional<std::size_t> section;  // the section's header line
    std::optional<std::size_t> entry;    // the entry's line
    std::size_t sectionEnd = 0;          // one past the section's last non-blank line
};

Found Find(const std::vector<std::string>& lines, LPCTSTR section, LPCTSTR entry)
{
    Found found;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i])) {
            if (inside)
                break;  // the first section of that name is the one read and written
            inside = SameName(*name, section);
            if (inside) {
                found.section = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!Trim(lines[i]).empty())
            found.sectionEnd = i + 1;
        if (const auto key = KeyOf(lines[i]); key && !found.entry && SameName(*key, entry))
            found.entry = i;
    }
    return found;
}

std::optional<std::string> ReadValue(const CString& path, LPCTSTR section, LPCTSTR entry)
{
    if (section == nullptr || entry == nullptr)
        return std::nullopt;
    std::string ending;
    const std::vector<std::string> lines = ReadLines(path, ending);
    const Found found = Find(lines, section, entry);
    if (!found.entry)
        return std::nullopt;
    const std::string& line = lines[*found.entry];
    return Trim(line.substr(line.find('=') + 1));
}

std::wstring ConfigHome()
{
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData)
        return appData;
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return std::wstring(profile) + L"\\AppData\\Roaming";
    return L".";
}

}  // namespace

CString AfxProfilePath(const CString& appName)
{
    std::string path = afx_win32::Utf8(ConfigHome());
    path.append("\\").append(appName.str()).append(".INI");
    return CString(path);
}

CString AfxReadProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    const auto value = ReadValue(path, section, entry);
    return value ? CString(*value) : CString(defaultValue);
}

int AfxReadProfileInt(const CString& path, LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    const auto value = ReadValue(path, section, entry);
    if (!value)
        return defaultValue;
    // As the platform reads a profile integer: the leading decimal digits, 0 when there are none.
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

BOOL AfxWriteProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (section == nullptr || entry == nullptr)
        return FALSE;
    std::string ending;
    std::vector<std::string> lines = ReadLines(path, ending);
    const Found found = Find(lines, section, entry);
    std::string line(entry);
    line.append("=").append(value ? value : "");
    if (found.entry) {
        lines[*found.entry] = line;
    } else if (found.section) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd), line);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.emplace_back("[").append(section).append("]");
        lines.push_back(line);
    }

    const fs::path target = PathOf(path);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    fs::path temporary = target;
    temporary += L".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& each : lines)
            out << each << ending;
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            SetLastError(ERROR_HANDLE_DISK_FULL);
            return FALSE;
        }
    }
    if (!afx_win32::MoveOver(temporary.wstring(), target.wstring())) {
        const DWORD reason = GetLastError();
        fs::remove(temporary, error);
        SetLastError(reason);
        return FALSE;
    }
    return TRUE;
}
