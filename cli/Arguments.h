// The command line of kovractl, parsed into what a command needs, as a plain function: the
// command, its files and the options it allows.
#pragma once

#include <string>
#include <vector>

// How much kovractl says on stderr besides its errors.
enum class Verbosity {
    Quiet,    // errors only: no progress
    Normal,   // errors and progress
    Verbose,  // also what it does on the way: the device opened, ...
};

struct Arguments {
    std::string command;                // "" when only --help or --version was given
    std::vector<std::string> operands;  // the files, in order
    std::vector<std::string> ports;     // --port, in order; several only for write
    std::string output;                 // decode -o
    std::string journal;                // write --journal
    bool json = false;
    bool watch = false;
    bool help = false;
    bool version = false;
    Verbosity verbosity = Verbosity::Normal;  // -q, -v
};

struct ParsedArguments {
    Arguments arguments;
    std::string error;  // empty when the line is good; otherwise one line for stderr
};

// The commands, in the order --help lists them.
inline constexpr const char* kCommands[] = {"ports", "status", "echo", "convert", "decode", "verify", "write"};

// args: the words after the program's name. Options take short (-p P) and long forms (--port P,
// --port=P), before or after the files; "--" ends them. Before the command only --help, -h,
// --version, -q and -v may stand.
ParsedArguments ParseArguments(const std::vector<std::string>& args);
