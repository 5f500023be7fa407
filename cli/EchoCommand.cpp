// "echo": the echo test of "Тест"; "OK" when the device echoes "E".
#include "Commands.h"
#include "Console.h"
#include "DevicePort.h"

#include "device/Exchanges.h"

// An empty name from ChosenPort ends the run with Usage. A port that fails to open returns its own
// code and line. A missing echo returns NoAnswer, and only a true echo prints OK.
ExitCode RunEcho(const Arguments& arguments)
{
    const std::string name = ChosenPort(arguments);
    if (name.empty())
        return ExitCode::Usage;
    DevicePort port;
    if (!port.Open(name)) {
        Console::Error(port.FailureText());
        return port.FailureCode();
    }
    LineRecord line;
    if (!EchoTest(port.Handle(), line)) {
        Console::Error(name + ": the device does not answer: no echo to \"E\"");
        return ExitCode::NoAnswer;
    }
    Console::Out("OK\n");
    return ExitCode::Ok;
}
