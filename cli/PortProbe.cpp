/*
 * Probes a port by opening it the way a write would, closing it at once and keeping only the error
 * code. A busy port gets its holders looked up. PortsLine turns the probe into one "ports" line:
 * the name, the device path, where links lead, then the state.
 */
#include "PortProbe.h"

#include "SystemSeam.h"

#include "platform/afx/LastError.h"
#include "platform/comm/Comm.h"

PortProbe ProbePort(const std::string& name)
{
    PortProbe probe;
    probe.device = CommDevicePath(name);
    // A share mode of 0 asks for the port alone, so a port held elsewhere fails with a sharing
    // violation.
    const HANDLE port = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port != INVALID_HANDLE_VALUE) {
        CloseHandle(port);
        return probe;
    }
    probe.error = GetLastError();
    // A failed open that set no error still counts as a failure.
    if (probe.error == ERROR_SUCCESS)
        probe.error = ERROR_GEN_FAILURE;
    // Holders are looked up only for a busy port with a known device path.
    if (probe.error == ERROR_SHARING_VIOLATION && !probe.device.empty())
        probe.holder = HoldersOf(probe.device);
    return probe;
}

std::string PortsLine(const std::string& name, const PortProbe& probe)
{
    std::string line = name;
    // The device path is added only when it differs from the name, and the resolved target only
    // when it differs from the path. Example: "Com2  /dev/ttyUSB0  busy: pid 1234 (kovra)".
    if (!probe.device.empty() && probe.device != name)
        line += "  " + probe.device;
    const std::string resolved = probe.device.empty() ? std::string() : ResolvedDevicePath(probe.device);
    if (!resolved.empty() && resolved != probe.device)
        line += " -> " + resolved;
    line += "  ";
    switch (probe.error) {
    case ERROR_SUCCESS:
        return line + "opens";
    case ERROR_SHARING_VIOLATION:
        return line + "busy" + (probe.holder.empty() ? std::string() : ": " + probe.holder);
    case ERROR_ACCESS_DENIED:
        return line + SystemSeam::kNoPortPermission;
    // Three not-found codes all read as "missing".
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
        return line + "missing";
    default:
        return line + ErrorReason(probe.error).str();
    }
}
