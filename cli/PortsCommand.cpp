// "ports": Com1..Com4 as kovra maps them, then the serial devices of the machine, each with what
// an open of it gives.
#include "Commands.h"
#include "Console.h"
#include "PortProbe.h"

#include <glob.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Glob(const char* pattern)
{
    std::vector<std::string> paths;
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            paths.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    return paths;
}

// ttyS0..ttyS31 exist whether or not a UART stands behind them; the kernel reports type 0 for
// those that have none.
bool HasUart(const std::string& ttyPath)
{
    const std::string name = ttyPath.substr(ttyPath.find_last_of('/') + 1);
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = 0;
    return type >> value && value != 0;
}

std::vector<std::string> SerialDevices()
{
    std::vector<std::string> devices = Glob("/dev/serial/by-id/*");
    for (const char* pattern : {"/dev/ttyUSB*", "/dev/ttyACM*"})
        for (const std::string& path : Glob(pattern))
            devices.push_back(path);
    for (const std::string& path : Glob("/dev/ttyS*"))
        if (HasUart(path))
            devices.push_back(path);
    return devices;
}

}  // namespace

ExitCode RunPorts(const Arguments&)
{
    std::string text;
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "Com" + std::to_string(n);
        const PortProbe probe = ProbePort(name);
        text += PortsLine(name, probe) + "\n";
    }
    const std::vector<std::string> devices = SerialDevices();
    text += "\n";
    if (devices.empty())
        text += "no serial devices found (/dev/serial/by-id, ttyUSB, ttyACM, ttyS with a UART)\n";
    for (const std::string& device : devices)
        text += PortsLine(device, ProbePort(device)) + "\n";
    Console::Out(text);
    return ExitCode::Ok;
}
