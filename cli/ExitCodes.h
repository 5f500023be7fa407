// The exit codes of kovractl, the same for every command, and the kind names its JSON reports use.
#pragma once

#include "platform/afx/AfxTypes.h"

enum class ExitCode : int {
    Ok = 0,
    Usage = 64,         // bad arguments, or an output that is an input
    BadInput = 65,      // the input is not valid: not HEX, a bad record, not a COD image
    NoInput = 66,       // an input file cannot be opened or read
    NoPort = 68,        // the port does not exist
    NoAnswer = 69,      // the device does not answer
    CannotCreate = 73,  // an output file cannot be made: no permission, read-only, no folder
    Io = 74,            // an output cannot be written (disk full...), or the line was lost in a write
    PortBusy = 75,      // another program holds the port
    Rejected = 76,      // the device rejected a block, or stopped answering, mid-write
    NoPermission = 77,  // the port cannot be opened for lack of permission
    // A write stopped by a signal once the block on the line was through: 128 + the signal.
    HangUpSignal = 129,
    InterruptSignal = 130,
    TerminateSignal = 143,
};

inline int ToInt(ExitCode code)
{
    return static_cast<int>(code);
}

// "usage", "bad-input"...; "" for Ok.
const char* KindName(ExitCode code);
// What the code means, for --help.
const char* KindMeaning(ExitCode code);
// Every code but Ok, in the order --help lists them.
inline constexpr ExitCode kFailureCodes[] = {
    ExitCode::Usage,           ExitCode::BadInput,     ExitCode::NoInput,      ExitCode::NoPort,
    ExitCode::NoAnswer,        ExitCode::CannotCreate, ExitCode::Io,           ExitCode::PortBusy,
    ExitCode::Rejected,        ExitCode::NoPermission, ExitCode::HangUpSignal, ExitCode::InterruptSignal,
    ExitCode::TerminateSignal,
};

// The code a write ends with when it was stopped by this signal.
ExitCode StopSignalCode(int signal);

// The code for a port that did not open, from the reason the serial layer gave.
ExitCode PortOpenExitCode(DWORD error);
// The code for an output (a file, standard output) that failed, from its reason, whichever step
// it showed at: a full disk or a failed transfer is Io; what keeps the file from being made at all
// (no permission, a read-only file system, no such folder, a folder in the way) is CannotCreate.
ExitCode OutputFailureCode(DWORD error);
