// The command line of kovractl, parsed into what a command needs, as a plain function: the
// command, its files and the options it allows.
#pragma once

#include <string>
#include <vector>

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
};

struct ParsedArguments {
    Arguments arguments;
    std::string error;  // empty when the line is good; otherwise one line for stderr
};

// The commands, in the order --help lists them.
inline constexpr const char* kCommands[] = {"ports", "status", "echo", "convert", "decode", "verify", "write"};

// args: the words after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);
