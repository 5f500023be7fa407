// The profile calls. No Qt here: the framework's core reads and writes its profile itself, as raw
// text (IniText.h), because Qt's INI reader split values at commas and dropped comments; where the
// file lives and how it is read and replaced is the system's part (ProfileFiles.h).
#include "Profile.h"

#include "IniText.h"
#include "ProfileFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// One line on stderr per profile and reason for the whole run: the profile is read on every
// call, and a broken one should not flood the terminal.
void Warn(const std::string& path, const std::string& reason)
{
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard guard(lock);
    if (told.insert(path + '\n' + reason).second)
        std::fprintf(stderr, "%s: profile %s %s; the defaults apply\n", ProfileProgramName().c_str(), path.c_str(),
                     reason.c_str());
}

ProfileState ReadProfile(const std::string& path, std::string& text)
{
    std::string reason;
    const ProfileState state = ReadProfileFile(path, text, reason);
    if (state == ProfileState::Unusable)
        Warn(path, reason);
    return state;
}

std::optional<std::string> Lookup(const CString& path, LPCTSTR section, LPCTSTR entry)
{
    std::string text;
    if (section == nullptr || entry == nullptr || ReadProfile(path.str(), text) != ProfileState::Read)
        return std::nullopt;
    return IniLookup(text, section, entry);
}

}  // namespace

CString AfxProfilePath(const CString& appName)
{
    return CString(ProfileFilePath(appName.str()));
}

CString AfxReadProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    const std::optional<std::string> value = Lookup(path, section, entry);
    return value ? CString(*value) : CString(defaultValue);
}

int AfxReadProfileInt(const CString& path, LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    const std::optional<std::string> value = Lookup(path, section, entry);
    if (!value)
        return defaultValue;
    // As the platform reads a profile integer: the leading decimal digits, 0 when there are none.
    // A number beyond an int stays beyond every index rather than wrapping into one (4294967297
    // would otherwise read as 1).
    const long long number = std::strtoll(value->c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

BOOL AfxWriteProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (section == nullptr || entry == nullptr || value == nullptr)
        return FALSE;
    std::string text;
    // A profile that could not be read is not overwritten: what it holds would be lost.
    if (ReadProfile(path.str(), text) == ProfileState::Unusable)
        return FALSE;
    const std::optional<std::string> changed = IniWithValue(text, section, entry, value, kProfileLineEnd);
    if (!changed)
        return FALSE;
    if (*changed == text)
        return TRUE;
    return ReplaceProfileFile(path.str(), *changed) ? TRUE : FALSE;
}
