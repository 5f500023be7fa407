// The line for stderr when a port does not open: device, reason, and the fix where there is one.
#include "device/PortSettings.h"
#include "device/RememberedPort.h"

#include "ScratchDir.h"
#include "platform/afx/WinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace {

TEST(PortFailureText, NamesThePortItsDeviceTheReasonAndTheFix)
{
    const struct {
        const char* port;
        DWORD error;
        const char* text;
    } cases[] = {
        {"/dev/ttyUSB0", ERROR_ACCESS_DENIED,
         "/dev/ttyUSB0: permission denied; serial ports belong to the dialout group: sudo adduser $USER dialout, then "
         "log in again"},
        {"Com1", ERROR_FILE_NOT_FOUND,
         "Com1 (/dev/ttyS0): no such file or device; name another device for it in the profile's [PORTS] section "
         "(Com1=/dev/ttyUSB0)"},
        {"Com3", ERROR_SHARING_VIOLATION, "Com3 (/dev/ttyS2): busy: another program holds it"},
        {"/dev/null", ERROR_INVALID_FUNCTION, "/dev/null: not a serial port"},
        {"Com2", ERROR_BAD_COMMAND, "Com2 (/dev/ttyS1): does not take 9600 baud, 8 data bits, 2 stop bits"},
        {"", ERROR_FILE_NOT_FOUND, "an empty port name opens no port"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortFailureText(c.port, c.error), c.text);
}

TEST(PortNameAt, NamesTheListsFourPortsAndNothingElse)
{
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {0, "Com1"},
        {3, "Com4"},
        {-1, ""},
        {4, ""},
        {std::numeric_limits<int>::max(), ""},
        {std::numeric_limits<int>::min(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortNameAt(c.index), c.name) << c.index;
}

}  // namespace

namespace {

// "ComN" opens what the profile's [PORTS] section names, commas and all, once a program asks for
// profile paths; a name the section lacks keeps the platform's default.
TEST(UseProfilePortPaths, ComNOpensTheDeviceTheProfileNames)
{
    ScratchDir dir;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = configHome ? configHome : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    WriteWholeFile(dir / "kovra.INI", "; ports of the bench\n[PORTS]\nCom1=/dev/serial/by-id/usb-FTDI_A1,2-port0\n");
    CWinApp app("kovra");
    UseProfilePortPaths();
    EXPECT_EQ(CommDevicePath("Com1"), "/dev/serial/by-id/usb-FTDI_A1,2-port0");
    EXPECT_EQ(CommDevicePath("Com3"), "/dev/ttyS2");
    SetCommPathResolver(nullptr);
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
}

}  // namespace
