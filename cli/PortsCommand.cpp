// "ports": Com1..Com4 as kovra maps them, then the serial devices of the machine, each with what
// an open of it gives.
#include "Commands.h"
#include "Console.h"
#include "PortProbe.h"

#include "SystemSeam.h"

#include <string>
#include <vector>

ExitCode RunPorts(const Arguments&)
{
    std::string text;
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "Com" + std::to_string(n);
        const PortProbe probe = ProbePort(name);
        text += PortsLine(name, probe) + "\n";
    }
    const std::vector<std::string> devices = SystemSeam::SerialDevices();
    text += "\n";
    if (devices.empty())
        text += std::string(SystemSeam::kNoSerialDevices) + "\n";
    for (const std::string& device : devices)
        text += PortsLine(device, ProbePort(device)) + "\n";
    Console::Out(text);
    return ExitCode::Ok;
}
