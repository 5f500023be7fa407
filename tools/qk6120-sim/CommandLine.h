// The command line of qk6120-sim, parsed into plain values (no side effects), and the small value
// parsers it is built from.
#pragma once

#include "Bytes.h"
#include "DeviceState.h"
#include "Faults.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qk6120 {

struct CommandLine {
    std::string link;    // symlink to create to the pseudo-terminal's slave
    std::string device;  // serve this device instead of a pseudo-terminal
    std::string saveImage;
    std::string log;
    DeviceState state;
    Faults faults;
    bool pace = true;  // a real line's speed unless --no-pace
    bool animate = false;
    bool help = false;
    std::optional<long long> writeTimeoutMs;
};

// Fills `out` from argv; false with a message in `error` on a bad option or value.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
const char* Usage();

// Whole text as an integer (decimal, 0x hex or 0 octal) within [min, max].
std::optional<long long> ParseInteger(std::string_view text, long long min, long long max);
std::optional<float> ParseFloat(std::string_view text);
// "23.5,5,-1" - one to four readings, T1 first.
std::optional<std::vector<float>> ParseFloatList(std::string_view text);
// Pairs of hex digits, optionally separated by spaces, commas or colons: "56 31 2e", "56312E".
std::optional<Bytes> ParseHexBytes(std::string_view text);

struct AcceptChoice {
    std::uint8_t byte = 'O';
    bool echoSum = false;
};
struct StrayChoice {
    Faults::Stray where = Faults::Stray::None;
    int block = 0;
    std::uint8_t byte = 'W';
};
// "echo", "header" or a block number 0..239, optionally followed by ":" and the byte in hex:
// "header", "100:06".
std::optional<StrayChoice> ParseStray(std::string_view text);

// "sum" echoes the block's sum; one character stands for itself; anything longer is a number.
std::optional<AcceptChoice> ParseAcceptByte(std::string_view text);

}  // namespace qk6120
