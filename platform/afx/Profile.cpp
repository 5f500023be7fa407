// The profile file on disk. No Qt here: the framework's core reads and writes its profile itself,
// as raw text (IniText.h), because Qt's INI reader split values at commas and dropped comments.
#include "Profile.h"

#include "IniText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// A profile larger than this is no profile of ours: it is ignored rather than read whole.
constexpr off_t kLargestProfile = 1 << 20;

// One line on stderr per profile and reason for the whole run: the profile is read on every
// call, and a broken one should not flood the terminal.
void Warn(const std::string& path, const std::string& reason)
{
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard guard(lock);
    if (told.insert(path + '\n' + reason).second)
        std::fprintf(stderr, "%s: profile %s %s; the defaults apply\n", program_invocation_short_name, path.c_str(),
                     reason.c_str());
}

std::string ConfigHome()
{
    // XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.config";
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir == '/')
        return std::string(user->pw_dir) + "/.config";
    return "/.config";
}

enum class ProfileState { Missing, Read, Unusable };

// Reads the whole profile. Opened non-blocking and checked to be a regular file before a byte is
// read: a FIFO or a device in its place must not hold the program before its window.
ProfileState ReadProfile(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ProfileState::Missing;
        Warn(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
        return ProfileState::Unusable;
    }
    struct stat info {};
    ProfileState state = ProfileState::Read;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Warn(path, "is not a regular file");
        state = ProfileState::Unusable;
    } else if (info.st_size > kLargestProfile) {
        Warn(path, "is larger than " + std::to_string(kLargestProfile) + " bytes");
        state = ProfileState::Unusable;
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0 && text.size() + static_cast<std::size_t>(got) <= static_cast<std::size_t>(kLargestProfile)) {
                text.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 0) {
                Warn(path, got < 0 ? std::string("cannot be read (") + std::strerror(errno) + ")" : "grew while read");
                state = ProfileState::Unusable;
            }
            break;
        }
    }
    close(fd);
    if (state != ProfileState::Read)
        text.clear();
    return state;
}

// Creates the folders of path that are missing (for the config home itself, private to the user).
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Writes text as the file at path whole or not at all: into a temporary file beside it, flushed
// to disk, then renamed over it. A crash leaves either the old profile or the new one. The old
// file's permissions are kept; a profile that is a symbolic link stays one, its target replaced.
bool ReplaceWhole(const std::string& path, const std::string& text)
{
    std::string target = path;
    if (char resolved[PATH_MAX]; realpath(path.c_str(), resolved) != nullptr)
        target = resolved;
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder))
        return false;
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // A new profile stays the user's own (mkostemp's 0600); a replaced one keeps its permissions.
    bool ok = true;
    if (struct stat old {}; stat(target.c_str(), &old) == 0)
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        done += ok ? static_cast<std::size_t>(put) : 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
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
    return CString(ConfigHome() + '/' + appName.str() + ".INI");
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
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

BOOL AfxWriteProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (section == nullptr || entry == nullptr || value == nullptr)
        return FALSE;
    std::string text;
    // A profile that could not be read is not overwritten: what it holds would be lost.
    if (ReadProfile(path.str(), text) == ProfileState::Unusable)
        return FALSE;
    const std::optional<std::string> changed = IniWithValue(text, section, entry, value);
    if (!changed)
        return FALSE;
    if (*changed == text)
        return TRUE;
    return ReplaceWhole(path.str(), *changed) ? TRUE : FALSE;
}
