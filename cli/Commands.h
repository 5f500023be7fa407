// The commands of kovractl, one file each; each returns its exit code.
#pragma once

#include "Arguments.h"
#include "ExitCodes.h"

ExitCode RunPorts(const Arguments& arguments);
ExitCode RunStatus(const Arguments& arguments);
ExitCode RunEcho(const Arguments& arguments);
ExitCode RunConvert(const Arguments& arguments);
ExitCode RunDecode(const Arguments& arguments);
ExitCode RunVerify(const Arguments& arguments);
ExitCode RunWrite(const Arguments& arguments);

// The port a command works on: the one given, else the one kovra remembered. Empty, with a
// message on stderr, when neither names one.
std::string ChosenPort(const Arguments& arguments);
