// The line for stderr when a port does not open, as Windows names its ports.
#include "device/PortSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(PortFailureText, NamesTheSystemsPortTheReasonAndTheFix)
{
    const struct {
        const char* port;
        DWORD error;
        const char* text;
    } cases[] = {
        {"Com1", ERROR_FILE_NOT_FOUND,
         "Com1 (\\\\.\\COM1): no such file or device; the Device Manager lists the COM ports this computer has"},
        {"Com3", ERROR_SHARING_VIOLATION, "Com3 (\\\\.\\COM3): busy: another program holds it"},
        {"\\\\.\\NUL", ERROR_INVALID_FUNCTION, "\\\\.\\NUL: not a serial port"},
        {"Com2", ERROR_BAD_COMMAND, "Com2 (\\\\.\\COM2): does not take 9600 baud, 8 data bits, 2 stop bits"},
        {"Com12", ERROR_SHARING_VIOLATION, "Com12 (\\\\.\\COM12): busy: another program holds it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortFailureText(c.port, c.error), c.text);
}

}  // namespace
