// The profile's file on Linux: $XDG_CONFIG_HOME/<name>.INI, read without waiting and replaced
// whole through a temporary file beside it.
#include "ProfileFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A profile larger than this is no profile of ours: it is ignored rather than read whole.
constexpr off_t kLargestProfile = 1 << 20;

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

// Reads the whole profile. Opened non-blocking and checked to be a regular file before a byte is
// read: a FIFO or a device in its place must not hold the program before its window.
ProfileState ReadProfile(const std::string& path, std::string& text, std::string& reason)
{
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ProfileState::Missing;
        reason = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return ProfileState::Unusable;
    }
    struct stat info {};
    ProfileState state = ProfileState::Read;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "is not a regular file";
        state = ProfileState::Unusable;
    } else if (info.st_size > kLargestProfile) {
        reason = "is larger than " + std::to_string(kLargestProfile) + " bytes";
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
                reason = got < 0 ? std::string("cannot be read (") + std::strerror(errno) + ")" : "grew while read";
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
    if (struct stat old{}; stat(target.c_str(), &old) == 0)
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

}  // namespace

std::string ProfileFilePath(const std::string& appName)
{
    return ConfigHome() + '/' + appName + ".INI";
}

ProfileState ReadProfileFile(const std::string& path, std::string& text, std::string& reason)
{
    return ReadProfile(path, text, reason);
}

bool ReplaceProfileFile(const std::string& path, const std::string& text)
{
    return ReplaceWhole(path, text);
}

const std::string_view kProfileLineEnd = "\n";

std::string ProfileProgramName()
{
    return program_invocation_short_name;
}
