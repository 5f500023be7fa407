// kovractl: the device and its images from the command line. It runs under kovra's own name, so
// that kovra.INI, its [PORTS] mapping and its remembered port apply; the library's messages go
// to stderr through the framework's text prompts.
#include "Arguments.h"
#include "Commands.h"
#include "Console.h"
#include "Help.h"
#include "SystemSeam.h"

#include "device/PortSettings.h"
#include "platform/afx/WinApp.h"

#include <string>
#include <vector>

namespace {

ExitCode Dispatch(const Arguments& arguments)
{
    const std::string& command = arguments.command;
    if (command == "ports")
        return RunPorts(arguments);
    if (command == "status")
        return RunStatus(arguments);
    if (command == "echo")
        return RunEcho(arguments);
    if (command == "convert")
        return RunConvert(arguments);
    if (command == "decode")
        return RunDecode(arguments);
    if (command == "verify")
        return RunVerify(arguments);
    return RunWrite(arguments);
}

}  // namespace

int main(int argc, char** argv)
{
    CWinApp app("kovra");
    UseProfilePortPaths();

    const ParsedArguments parsed = ParseArguments(SystemSeam::Arguments(argc, argv));
    if (!parsed.error.empty()) {
        Console::Error(parsed.error);
        return ToInt(ExitCode::Usage);
    }
    const Arguments& arguments = parsed.arguments;
    if (arguments.help) {
        Console::Out(arguments.command.empty() ? ToolHelp() : CommandHelp(arguments.command));
        return ToInt(ExitCode::Ok);
    }
    if (arguments.version) {
        Console::Out(VersionText());
        return ToInt(ExitCode::Ok);
    }
    return ToInt(Dispatch(arguments));
}
