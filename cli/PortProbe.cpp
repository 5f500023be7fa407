#include "PortProbe.h"

#include "platform/afx/LastError.h"
#include "platform/comm/Comm.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

std::string ProcessName(const std::string& pid)
{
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
    const std::string target = RealPath(path);
    const std::string self = std::to_string(getpid());
    std::string holders;
    Folder proc(opendir("/proc"));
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
            const ssize_t n = readlink((fdFolder + "/" + fd->d_name).c_str(), link, sizeof link - 1);
            if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == target) {
                holders += std::string(holders.empty() ? "" : ", ") + "pid " + entry->d_name + " (" +
                           ProcessName(entry->d_name) + ")";
                break;
            }
        }
    }
    return holders;
}

PortProbe ProbePort(const std::string& name)
{
    PortProbe probe;
    probe.device = CommDevicePath(name);
    const HANDLE port = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port != INVALID_HANDLE_VALUE) {
        CloseHandle(port);
        return probe;
    }
    probe.error = GetLastError();
    if (probe.error == ERROR_SUCCESS)
        probe.error = ERROR_GEN_FAILURE;
    if (probe.error == ERROR_SHARING_VIOLATION && !probe.device.empty())
        probe.holder = HoldersOf(probe.device);
    return probe;
}

std::string PortsLine(const std::string& name, const PortProbe& probe)
{
    std::string line = name;
    if (!probe.device.empty() && probe.device != name)
        line += "  " + probe.device;
    const std::string resolved = probe.device.empty() ? std::string() : RealPath(probe.device);
    if (!resolved.empty() && resolved != probe.device)
        line += " -> " + resolved;
    line += "  ";
    switch (probe.error) {
    case ERROR_SUCCESS:
        return line + "opens";
    case ERROR_SHARING_VIOLATION:
        return line + "busy" + (probe.holder.empty() ? std::string() : ": " + probe.holder);
    case ERROR_ACCESS_DENIED:
        return line + "no permission (serial ports belong to the dialout group: sudo adduser $USER dialout)";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
        return line + "missing";
    default:
        return line + ErrorReason(probe.error).str();
    }
}
