#include "PortSettings.h"

#include "platform/afx/WinApp.h"

namespace {

std::string PortFromProfile(const std::string& portName)
{
    const CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString("PORTS", portName.c_str()).str() : std::string();
}

}  // namespace

void ApplyDeviceLineSettings(DCB& dcb)
{
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDsrSensitivity = 0;
}

void UseProfilePortPaths()
{
    SetCommPathResolver(PortFromProfile);
}

std::string PortFailureText(const std::string& portName, DWORD error)
{
    // ": no such file or device" would name nothing at all.
    if (portName.empty())
        return "an empty port name opens no port";
    const std::string path = CommDevicePath(portName);
    std::string text = portName;
    if (!path.empty() && path != portName)
        text += " (" + path + ")";
    // The device's own settings are the only ones this program asks a port for.
    text += ": " + (error == ERROR_BAD_COMMAND ? std::string("does not take 9600 baud, 8 data bits, 2 stop bits")
                                               : ErrorReason(error).str());
#ifdef _WIN32
    // The system names its ports; the Device Manager shows which it has, and a USB adapter's number.
    if (error == ERROR_FILE_NOT_FOUND && portName.rfind("Com", 0) == 0)
        text += "; the Device Manager lists the COM ports this computer has";
#else
    if (error == ERROR_ACCESS_DENIED)
        text += "; serial ports belong to the dialout group: sudo adduser $USER dialout, then log in again";
    else if (error == ERROR_FILE_NOT_FOUND && portName.rfind("Com", 0) == 0)
        text += "; name another device for it in the profile's [PORTS] section (" + portName + "=/dev/ttyUSB0)";
#endif
    return text;
}
