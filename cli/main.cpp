// kovractl: the device and its images from the command line. It runs under kovra's own name, so
// that kovra.INI, its [PORTS] mapping and its remembered port apply; the library's messages go
// to stderr through prompts of the tool's own, under the tool's name.
#include "Arguments.h"
#include "Commands.h"
#include "Console.h"
#include "Help.h"
#include "SystemSeam.h"
#include "ToolPrompts.h"

#include "device/PortSettings.h"
#include "platform/afx/LastError.h"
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

// Every command's results end on stdout: when they did not all get there (a full disk, a pipe
// whose reader has gone while SIGPIPE is ignored), the run has failed, whatever it did besides.
ExitCode WithStdoutChecked(ExitCode code)
{
    const int failure = Console::OutFailure();
    if (failure == 0)
        return code;
    Console::Error("standard output: " + ErrorReason(ErrorFromErrno(failure)).str());
    return code == ExitCode::Ok ? ExitCode::Io : code;
}

ExitCode Run(const ParsedArguments& parsed)
{
    if (!parsed.error.empty()) {
        Console::Error(parsed.error);
        return ExitCode::Usage;
    }
    const Arguments& arguments = parsed.arguments;
    Console::SetVerbosity(arguments.verbosity);
    if (arguments.help) {
        Console::Out(arguments.command.empty() ? ToolHelp() : CommandHelp(arguments.command));
        return ExitCode::Ok;
    }
    if (arguments.version) {
        Console::Out(VersionText());
        return ExitCode::Ok;
    }
    return Dispatch(arguments);
}

}  // namespace

int main(int argc, char** argv)
{
    CWinApp app("kovra");
    UseProfilePortPaths();
    ToolPrompts prompts;
    AfxSetPrompts(&prompts);

    const ExitCode code = WithStdoutChecked(Run(ParseArguments(SystemSeam::Arguments(argc, argv))));
    AfxSetPrompts(nullptr);
    return ToInt(code);
}
