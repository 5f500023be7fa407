/*
 * Maps each exit code to its short kind name and to its --help meaning. It also chooses exit codes
 * from system error values: for a port that did not open, for an output that failed, and for a
 * signal that stopped a write. Each switch over ExitCode lists every enumerator, so a trailing
 * return is reached only for a value outside the enum. In that case KindName gives "io" and
 * KindMeaning gives "".
 */
#include "ExitCodes.h"

#include "platform/afx/LastError.h"

#include <csignal>

// The three signal codes share one kind, "interrupted". Ok gives the empty string, and every other
// code gets a name of its own.
const char* KindName(ExitCode code)
{
    switch (code) {
    case ExitCode::Ok:
        return "";
    case ExitCode::Usage:
        return "usage";
    case ExitCode::BadInput:
        return "bad-input";
    case ExitCode::NoInput:
        return "no-input";
    case ExitCode::NoPort:
        return "no-port";
    case ExitCode::NoAnswer:
        return "no-answer";
    case ExitCode::CannotCreate:
        return "cannot-create";
    case ExitCode::Io:
        return "io";
    case ExitCode::PortBusy:
        return "port-busy";
    case ExitCode::Rejected:
        return "rejected";
    case ExitCode::NoPermission:
        return "no-permission";
    case ExitCode::HangUpSignal:
    case ExitCode::InterruptSignal:
    case ExitCode::TerminateSignal:
        return "interrupted";
    }
    return "io";
}

const char* KindMeaning(ExitCode code)
{
    switch (code) {
    case ExitCode::Ok:
        return "success";
    case ExitCode::Usage:
        return "bad arguments, or an output that is one of the inputs (nothing is written)";
    case ExitCode::BadInput:
        return "the input is not valid (not HEX, bad checksum, not a COD image, a COD image too long)";
    case ExitCode::NoInput:
        return "an input file cannot be opened or read";
    case ExitCode::NoPort:
        return "the port does not exist";
    case ExitCode::NoAnswer:
        return "the device does not answer (no echo to \"W\" or \"E\"; no reply to any status query)";
    case ExitCode::CannotCreate:
        return "an output file cannot be created (no permission, read-only file system, no such folder)";
    case ExitCode::Io:
        return "an output cannot be written (disk full, closed pipe), or the line was lost (hang-up) in a write";
    case ExitCode::PortBusy:
        return "another program holds the port";
    case ExitCode::Rejected:
        return "the device rejected a block, stopped answering, or sent a byte that cannot be its reply, "
               "mid-write (the block is named)";
    case ExitCode::NoPermission:
        return "the port cannot be opened for lack of permission";
    case ExitCode::HangUpSignal:
        return "write stopped by SIGHUP (a closed terminal) after the block on the line";
    case ExitCode::InterruptSignal:
        return "write stopped by SIGINT (Ctrl-C) after the block on the line";
    case ExitCode::TerminateSignal:
        return "write stopped by SIGTERM after the block on the line";
    }
    return "";
}

// Errors meaning there is no usable port become NoPort, including a file with no serial port
// behind it. A sharing violation becomes PortBusy, and access denied or write protection becomes
// NoPermission. Any other error is Io.
ExitCode PortOpenExitCode(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_INVALID_FUNCTION:  // there is a file, but no serial port behind it
    case ERROR_DIRECTORY:
        return ExitCode::NoPort;
    case ERROR_SHARING_VIOLATION:
        return ExitCode::PortBusy;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return ExitCode::NoPermission;
    default:
        return ExitCode::Io;
    }
}

// Where SIGHUP is not defined, its test is compiled out. Any signal other than SIGHUP and SIGTERM
// gives InterruptSignal, so SIGINT ends with 130, that is 128 + 2.
ExitCode StopSignalCode(int signal)
{
#ifdef SIGHUP
    if (signal == SIGHUP)
        return ExitCode::HangUpSignal;
#endif
    if (signal == SIGTERM)
        return ExitCode::TerminateSignal;
    return ExitCode::InterruptSignal;  // SIGINT, and Ctrl-Break on Windows
}

// Only a full disk, a broken pipe, a device failure, a bad handle or ERROR_SUCCESS give Io. Every
// other error is read as the output not being creatable and gives CannotCreate. Under this rule,
// ERROR_SUCCESS covers a transfer that stopped short with no error recorded.
ExitCode OutputFailureCode(DWORD error)
{
    switch (error) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_BROKEN_PIPE:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_SUCCESS:  // a transfer that stopped short without a reason
        return ExitCode::Io;
    default:
        return ExitCode::CannotCreate;
    }
}
