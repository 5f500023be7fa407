// What opening a port gives, for "ports": opens, busy (and who holds it), no permission, missing.
#pragma once

#include "platform/afx/AfxTypes.h"

#include <string>

struct PortProbe {
    std::string device;  // the path the name opens; empty when it names nothing
    DWORD error = 0;     // 0 when it opened
    std::string holder;  // "pid 1234 (kovra)" for a busy port, when /proc shows it
};

// Opens the port as kovra would and closes it at once.
PortProbe ProbePort(const std::string& name);
// The processes that have path open, as "pid 1234 (kovra)", comma-separated; empty when none
// can be seen.
std::string HoldersOf(const std::string& path);
// Where path leads through its links; path itself when it leads nowhere.
std::string ResolvedDevicePath(const std::string& path);
// "Com2  /dev/ttyUSB0  busy: pid 1234 (kovra)".
std::string PortsLine(const std::string& name, const PortProbe& probe);
