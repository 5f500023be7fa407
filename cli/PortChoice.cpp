/*
 * Chooses the port for a command: the first --port given, otherwise the remembered one. When
 * neither exists it returns empty and prints a message on stderr.
 */
#include "Commands.h"
#include "Console.h"
#include "DevicePort.h"

#include "device/RememberedPort.h"

std::string ChosenPort(const Arguments& arguments)
{
    if (!arguments.ports.empty())
        return arguments.ports.front();
    std::string remembered = RememberedPort();
    if (remembered.empty())
        Console::Error(UnchosenPortText() + "; name one with --port");
    return remembered;
}
