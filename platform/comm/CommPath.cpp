// Port names: "ComN" as the application names its ports, or a device path.
#include "Comm.h"

#include <atomic>
#include <cctype>

namespace {

std::atomic<CommPathResolver> g_resolver{nullptr};

// N of "ComN" (any case, as the platform's device names are), 1..999 without leading zeros;
// 0 for every other name.
int ComNumber(const std::string& name)
{
    if (name.size() < 4 || name.size() > 6)
        return 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != "com"[i])
            return 0;
    }
    if (name[3] == '0')
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

void SetCommPathResolver(CommPathResolver resolver)
{
    g_resolver.store(resolver);
}

std::string CommDevicePath(const std::string& portName)
{
#ifdef _WIN32
    // "ComN" is the system's own COM port N, as \\.\COMN (the one spelling that reaches COM10 and
    // above); a name in the system's device space is taken as it is. The system names its ports
    // itself, so the resolver has no say here.
    if (portName.rfind("\\\\.\\", 0) == 0 && portName.size() > 4)
        return portName;
    const int number = ComNumber(portName);
    return number == 0 ? std::string() : "\\\\.\\COM" + std::to_string(number);
#else
    if (!portName.empty() && portName.front() == '/')
        return portName;
    const int number = ComNumber(portName);
    if (number == 0)
        return {};
    if (const CommPathResolver resolver = g_resolver.load()) {
        std::string path = resolver("Com" + std::to_string(number));
        if (!path.empty())
            return path;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
}
