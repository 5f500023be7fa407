// Who holds a port, from /proc, and where a device's links lead.
#include "PortProbe.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

std::string ResolvedDevicePath(const std::string& path)
{
    // realpath with a null buffer allocates the result, which free releases. When realpath fails,
    // the path is returned as given.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

namespace {

std::string ProcessName(const std::string& pid)
{
    // The comm file holds the process's name. An unreadable file gives an empty name.
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

bool AllDigits(const char* text)
{
    // An empty entry name is not a process id.
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

}  // namespace

std::string HoldersOf(const std::string& path)
{
    // Links are compared against the device's real path, since a name reached through a link would
    // not match.
    const std::string target = ResolvedDevicePath(path);
    // This process is skipped, so its own probe is never listed as a holder.
    const std::string self = std::to_string(getpid());
    std::string holders;
    Folder proc(opendir("/proc"));
    // Without /proc no holders can be seen, and the result is empty.
    if (!proc)
        return holders;
    while (const dirent* entry = readdir(proc.get())) {
        if (!AllDigits(entry->d_name) || self == entry->d_name)
            continue;
        const std::string fdFolder = std::string("/proc/") + entry->d_name + "/fd";
        Folder fds(opendir(fdFolder.c_str()));
        if (!fds)
            continue;
        while (const dirent* fd = readdir(fds.get())) {
            char link[4096];
            // readlink does not add a terminator, so only the n bytes it returns are compared.
            const ssize_t n = readlink((fdFolder + "/" + fd->d_name).c_str(), link, sizeof link - 1);
            if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == target) {
                holders += std::string(holders.empty() ? "" : ", ") + "pid " + entry->d_name + " (" +
                           ProcessName(entry->d_name) + ")";
                // One entry per process, even when it has the device open on several descriptors.
                break;
            }
        }
    }
    return holders;
}
