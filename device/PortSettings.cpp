#include "PortSettings.h"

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
