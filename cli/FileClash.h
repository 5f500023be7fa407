// No command harms its inputs: before anything is opened for writing, every output is compared as
// a file (links followed, hard links included, a name not yet taken by the folder it would be
// made in) with every input and every other output. Standard output is an output too when it is
// a file on a disk: "kovractl decode fw.cod >> fw.cod" would grow the image it reads.
#pragma once

#include "Arguments.h"
#include "ExitCodes.h"

#include <string>
#include <vector>

// A file a command reads or writes, and what it is to the command ("the COD image", "-o").
struct CommandFile {
    std::string role;
    std::string path;
};

// The line for stderr when an output names the same file as an input or as an output before it;
// empty when none does. Standard output is compared with the inputs.
std::string FileClash(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs);

// Usage, with that line on stderr, when there is a clash; Ok otherwise.
ExitCode CheckFileClash(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs);

// The files write adds to: the journal, when one is named.
std::vector<CommandFile> WriteOutputs(const Arguments& arguments);
