// The profile's file on Windows: %APPDATA%\<name>.INI (the Windows folder, where such profiles
// once lived, is not writable for users). Read through CFile, which opens regular files only and
// never waits, and replaced through CAtomicFile, so the profile is whole or as it was.
#include "ProfileFiles.h"

#include "AtomicFile.h"
#include "File.h"
#include "SystemWin32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A profile larger than this is no profile of ours: it is ignored rather than read whole.
constexpr std::uint64_t kLargestProfile = 1 << 20;

std::wstring ConfigHome()
{
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData)
        return appData;
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return std::wstring(profile) + L"\\AppData\\Roaming";
    return L".";
}

}  // namespace

std::string ProfileFilePath(const std::string& appName)
{
    return afx_win32::Utf8(ConfigHome()) + '\\' + appName + ".INI";
}

ProfileState ReadProfileFile(const std::string& path, std::string& text, std::string& reason)
{
    text.clear();
    CFile file;
    errno = 0;
    if (!file.Open(path.c_str(), CFile::modeRead)) {
        if (errno == ENOENT)
            return ProfileState::Missing;
        reason = errno == EISDIR || errno == EINVAL ? std::string("is not a regular file")
                                                    : std::string("cannot be opened (") + std::strerror(errno) + ")";
        return ProfileState::Unusable;
    }
    const std::uint64_t length = file.GetLength();
    if (length > kLargestProfile) {
        reason = "is larger than " + std::to_string(kLargestProfile) + " bytes";
        return ProfileState::Unusable;
    }
    text.resize(static_cast<std::size_t>(length));
    const UINT got = file.Read(text.data(), static_cast<UINT>(text.size()));
    char more = 0;
    if (got != text.size() || file.Read(&more, 1) != 0 || file.Failed()) {
        reason = file.Failed() ? "cannot be read" : "changed while read";
        text.clear();
        return ProfileState::Unusable;
    }
    return ProfileState::Read;
}

bool ReplaceProfileFile(const std::string& path, const std::string& text)
{
    std::wstring wide;
    if (!afx_win32::Utf8ToUtf16(path, wide))
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(wide).parent_path(), error);
    CAtomicFile file;
    if (!file.Open(path.c_str()))
        return false;
    if (!file.File().Write(text.data(), static_cast<UINT>(text.size()))) {
        file.Abandon();
        return false;
    }
    return file.Commit() != FALSE;
}

const std::string_view kProfileLineEnd = "\r\n";

std::string ProfileProgramName()
{
    return std::filesystem::path(afx_win32::Utf16(afx_win32::ProgramFilePath())).stem().string();
}
