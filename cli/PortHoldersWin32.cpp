// On Windows a port's holder is not shown to other programs without rights they lack, and a
// device name is no link: a busy port is reported as busy, and its name as it is.
#include "PortProbe.h"

std::string ResolvedDevicePath(const std::string& path)
{
    return path;
}

std::string HoldersOf(const std::string&)
{
    return {};
}
