/*
 * Opens and configures a port through the same calls the program makes, and gives the tests two
 * measurements: open descriptors and bytes waiting on a tty. ConfigureAsProgram applies time-outs
 * before line settings and returns only SetCommState's result, ignoring the earlier calls'
 * results.
 */
#include "CommTestSupport.h"

#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>

HANDLE OpenAsProgram(const std::string& name)
{
    // Share mode 0 asks for exclusive access to the port.
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
}

COMMTIMEOUTS ProgramTimeouts()
{
    // The values are, in field order: read interval 0, read multiplier 2, read constant 100, write
    // multiplier 0 and write constant 1000.
    return COMMTIMEOUTS{0, 2, 100, 0, 1000};
}

BOOL ConfigureAsProgram(HANDLE port)
{
    COMMTIMEOUTS timeouts{};
    GetCommTimeouts(port, &timeouts);
    timeouts = ProgramTimeouts();
    SetCommTimeouts(port, &timeouts);

    DCB dcb;
    GetCommState(port, &dcb);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDsrSensitivity = 0;
    return SetCommState(port, &dcb);
}

int OpenDescriptorCount()
{
    int count = 0;
    // The count includes the descriptor the iteration itself holds open, so it is only meaningful
    // as a difference between two calls.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

bool WaitForInput(int fd, int count)
{
    // 400 tries of 5 ms give the 2 s bound; a failing FIONREAD counts as "not yet" rather than as
    // an error.
    for (int i = 0; i < 400; ++i) {
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
