/*
 * Turns argv into a CommandLine using getopt_long over a table of long options only. Each option's
 * value goes through a small parser that returns nullopt on any bad text, and ParseCommandLine
 * stops at the first failure with a message naming the option. Options are applied in order, so a
 * later one overrides an earlier one, and fields not named keep whatever `out` already held. The
 * rules that span options (stray arguments, --link with --device) are checked only after the scan.
 */
#include "CommandLine.h"

#include "Cp1251.h"

#include <cerrno>
#include <cstdlib>
#include <getopt.h>

namespace qk6120 {

namespace {

// Values start at 1000 so that none can equal a character code, including the '?' that getopt_long
// returns on an error, which falls to the default case.
enum Option {
    kLink = 1000,
    kDevice,
    kT1,
    kT2,
    kT3,
    kT4,
    kReadings,
    kFlags,
    kBattery,
    kVersion,
    kVersionHex,
    kAcceptByte,
    kPace,
    kNoPace,
    kSilent,
    kGarbage,
    kLateMs,
    kTrickleMs,
    kShort,
    kFaultCommands,
    kRejectBlock,
    kSilentAfterEcho,
    kHangUpAfter,
    kStray,
    kSeed,
    kWriteTimeoutMs,
    kSaveImage,
    kLog,
    kAnimate,
    kHelp,
};

// The flag pointer is null in every entry, so getopt_long returns the val field. The all-zero last
// entry ends the table, as getopt_long requires.
const option kOptions[] = {
    {"link", required_argument, nullptr, kLink},
    {"device", required_argument, nullptr, kDevice},
    {"t1", required_argument, nullptr, kT1},
    {"t2", required_argument, nullptr, kT2},
    {"t3", required_argument, nullptr, kT3},
    {"t4", required_argument, nullptr, kT4},
    {"readings", required_argument, nullptr, kReadings},
    {"flags", required_argument, nullptr, kFlags},
    {"battery", required_argument, nullptr, kBattery},
    {"version", required_argument, nullptr, kVersion},
    {"version-hex", required_argument, nullptr, kVersionHex},
    {"accept-byte", required_argument, nullptr, kAcceptByte},
    {"pace", no_argument, nullptr, kPace},
    {"no-pace", no_argument, nullptr, kNoPace},
    {"silent", no_argument, nullptr, kSilent},
    {"garbage", optional_argument, nullptr, kGarbage},
    {"late-ms", required_argument, nullptr, kLateMs},
    {"trickle-ms", required_argument, nullptr, kTrickleMs},
    {"short", required_argument, nullptr, kShort},
    {"fault-commands", required_argument, nullptr, kFaultCommands},
    {"reject-block", required_argument, nullptr, kRejectBlock},
    {"silent-after-echo", no_argument, nullptr, kSilentAfterEcho},
    {"hangup-after", required_argument, nullptr, kHangUpAfter},
    {"stray", required_argument, nullptr, kStray},
    {"seed", required_argument, nullptr, kSeed},
    {"write-timeout-ms", required_argument, nullptr, kWriteTimeoutMs},
    {"save-image", required_argument, nullptr, kSaveImage},
    {"log", required_argument, nullptr, kLog},
    {"animate", no_argument, nullptr, kAnimate},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

// Returns -1 for anything but 0-9, a-f or A-F, which callers treat as a bad digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Finds the long name for an option value by a linear search, skipping the terminator. A value
// with no entry gives "?".
std::string OptionName(int value)
{
    for (const option& entry : kOptions)
        if (entry.name && entry.val == value)
            return std::string("--") + entry.name;
    return "?";
}

}  // namespace

// The copy gives strtoll the NUL-terminated text it needs. Base 0 reads "0x1F" as 31 and "017" as
// 15, but rejects "09", because 9 stops an octal number and leaves *end on it. strtoll skips
// leading whitespace, while trailing characters fail.
std::optional<long long> ParseInteger(std::string_view text, long long min, long long max)
{
    const std::string copy(text);
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return std::nullopt;
    return value;
}

// Same scheme as ParseInteger. Text strtof takes, such as "inf", passes, while an out-of-range
// value like "1e40" sets ERANGE and is rejected.
std::optional<float> ParseFloat(std::string_view text)
{
    const std::string copy(text);
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(copy.c_str(), &end);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

// Splits on commas and parses each piece, so "23.5,5" gives {23.5, 5}. An empty piece fails, as in
// "1,,2" or a trailing "1,".
std::optional<std::vector<float>> ParseFloatList(std::string_view text)
{
    std::vector<float> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const auto value =
            ParseFloat(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // The count is checked before the push, so the first four values are accepted and a fifth
        // makes the whole list fail.
        if (!value || values.size() == 4)
            return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos)
            return values;
        start = comma + 1;
    }
}

// Separators are skipped wherever they stand, but each byte needs two adjacent digits: "56 31"
// gives {0x56, 0x31}, while "5 6" fails. Empty text, or text of separators only, gives an empty
// vector rather than nullopt.
std::optional<Bytes> ParseHexBytes(std::string_view text)
{
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == ':') {
            ++i;
            continue;
        }
        // A single digit left at the end has no partner.
        if (i + 1 >= text.size())
            return std::nullopt;
        const int high = HexDigit(c);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

// "sum" is tested before the one-character rule. A single character is taken literally, so "7"
// means 0x37, while "07" goes through ParseInteger and means 7.
std::optional<AcceptChoice> ParseAcceptByte(std::string_view text)
{
    if (text == "sum")
        return AcceptChoice{0, true};
    if (text.size() == 1)
        return AcceptChoice{static_cast<std::uint8_t>(text[0]), false};
    const auto value = ParseInteger(text, 0, 255);
    if (!value)
        return std::nullopt;
    return AcceptChoice{static_cast<std::uint8_t>(*value), false};
}

// Text before the first colon chooses where the stray byte goes; text after it must be exactly one
// hex byte. So "100:06" gives AfterBlock, block 100, byte 0x06, and "echo:" fails because it
// parses to no bytes. Without a colon the byte keeps the default from StrayChoice.
std::optional<StrayChoice> ParseStray(std::string_view text)
{
    StrayChoice choice;
    const std::size_t colon = text.find(':');
    const std::string_view where = text.substr(0, colon);
    if (colon != std::string_view::npos) {
        const auto byte = ParseHexBytes(text.substr(colon + 1));
        if (!byte || byte->size() != 1)
            return std::nullopt;
        choice.byte = byte->front();
    }
    if (where == "echo") {
        choice.where = Faults::Stray::AfterEcho;
    } else if (where == "header") {
        choice.where = Faults::Stray::AfterHeader;
    } else {
        const auto block = ParseInteger(where, 0, 239);
        if (!block)
            return std::nullopt;
        choice.where = Faults::Stray::AfterBlock;
        choice.block = static_cast<int>(*block);
    }
    return choice;
}

// Returns at the first bad value, leaving `out` holding whatever options were applied before it.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error)
{
    optind = 0;  // a fresh scan, also when called more than once in a process
    // Stops getopt_long from printing its own messages, so `error` carries the only report.
    opterr = 0;
    int option = 0;
    // The empty short-option string leaves long options only. glibc's getopt_long also accepts an
    // unambiguous prefix such as "--bat".
    while ((option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
        // optarg is null for no_argument options and for --garbage given without "=", so these see
        // empty text.
        const std::string_view arg = optarg ? optarg : "";
        const std::string name = OptionName(option);
        auto bad = [&](const char* what) {
            error = std::string("bad value for ") + name + ": " + what;
            return false;
        };
        switch (option) {
        case kLink:
            out.link = arg;
            break;
        case kDevice:
            out.device = arg;
            break;
        case kT1:
        case kT2:
        case kT3:
        case kT4: {
            const auto value = ParseFloat(arg);
            if (!value)
                return bad("expected a number");
            // kT1..kT4 are consecutive enumerators, so option - kT1 runs 0..3.
            out.state.readings[static_cast<std::size_t>(option - kT1)] = *value;
            break;
        }
        case kReadings: {
            const auto values = ParseFloatList(arg);
            if (!values)
                return bad("expected one to four numbers separated by commas");
            // A shorter list sets only the leading readings: "--readings 1,2" changes T1 and T2
            // and leaves T3 and T4 as they were.
            for (std::size_t i = 0; i < values->size(); ++i)
                out.state.readings[i] = (*values)[i];
            break;
        }
        case kFlags: {
            const auto value = ParseInteger(arg, 0, 255);
            if (!value)
                return bad("expected a byte, e.g. 0xA0");
            out.state.flags = static_cast<std::uint8_t>(*value);
            break;
        }
        case kBattery: {
            const auto value = ParseInteger(arg, 0, 65535);
            if (!value)
                return bad("expected 0 to 65535");
            out.state.battery = static_cast<std::uint16_t>(*value);
            break;
        }
        case kVersion: {
            const auto bytes = Utf8ToCp1251(arg);
            if (!bytes)
                return bad("not UTF-8 text that Windows-1251 can hold");
            // The limit counts bytes after conversion. A Cyrillic letter takes two bytes in UTF-8
            // but one in Windows-1251.
            if (bytes->size() > 255)
                return bad("longer than 255 bytes");
            out.state.version = *bytes;
            break;
        }
        case kVersionHex: {
            const auto bytes = ParseHexBytes(arg);
            if (!bytes)
                return bad("expected pairs of hex digits");
            if (bytes->size() > 255)
                return bad("longer than 255 bytes");
            out.state.version = *bytes;
            break;
        }
        case kAcceptByte: {
            const auto choice = ParseAcceptByte(arg);
            if (!choice)
                return bad("expected a character, a number 0..255 or \"sum\"");
            // "sum" keeps whatever byte was set before and only turns on the sum echo. A byte
            // choice turns the echo off.
            out.state.acceptByte = choice->echoSum ? out.state.acceptByte : choice->byte;
            out.state.acceptEchoesSum = choice->echoSum;
            break;
        }
        case kPace:
            out.pace = true;
            break;
        case kNoPace:
            out.pace = false;
            break;
        case kSilent:
            out.faults.silent = true;
            break;
        case kGarbage: {
            // Without a value, ParseHexBytes("") yields empty garbageBytes, and garbage is still
            // switched on.
            out.faults.garbage = true;
            const auto bytes = ParseHexBytes(arg);
            if (!bytes)
                return bad("expected pairs of hex digits");
            out.faults.garbageBytes = *bytes;
            break;
        }
        case kLateMs: {
            const auto value = ParseInteger(arg, 0, 3'600'000);
            if (!value)
                return bad("expected milliseconds");
            out.faults.late = std::chrono::milliseconds(*value);
            break;
        }
        case kTrickleMs: {
            const auto value = ParseInteger(arg, 0, 3'600'000);
            if (!value)
                return bad("expected milliseconds");
            out.faults.trickle = std::chrono::milliseconds(*value);
            break;
        }
        case kShort: {
            const auto value = ParseInteger(arg, 0, 65535);
            if (!value)
                return bad("expected a byte count");
            out.faults.shortReply = static_cast<int>(*value);
            break;
        }
        case kFaultCommands:
            out.faults.commands = arg;
            break;
        case kRejectBlock: {
            const auto value = ParseInteger(arg, 0, 239);
            if (!value)
                return bad("expected a block number 0 to 239");
            out.faults.rejectBlock = static_cast<int>(*value);
            break;
        }
        case kSilentAfterEcho:
            out.faults.silentAfterEcho = true;
            break;
        case kHangUpAfter: {
            const auto value = ParseInteger(arg, 0, 240);
            if (!value)
                return bad("expected a block count 0 to 240");
            out.faults.hangUpAfterBlocks = static_cast<int>(*value);
            break;
        }
        case kStray: {
            const auto choice = ParseStray(arg);
            if (!choice)
                return bad("expected echo, header or a block 0 to 239, then optionally :HH");
            out.faults.stray = choice->where;
            out.faults.strayBlock = choice->block;
            out.faults.strayByte = choice->byte;
            break;
        }
        case kSeed: {
            // 0xFFFFFFFF is the largest value a uint32_t holds, so the cast below never truncates.
            const auto value = ParseInteger(arg, 0, 0xFFFFFFFFLL);
            if (!value)
                return bad("expected 0 to 4294967295");
            out.faults.seed = static_cast<std::uint32_t>(*value);
            break;
        }
        case kWriteTimeoutMs: {
            const auto value = ParseInteger(arg, 0, 3'600'000);
            if (!value)
                return bad("expected milliseconds");
            // The optional stays empty unless the option is given.
            out.writeTimeoutMs = *value;
            break;
        }
        case kSaveImage:
            out.saveImage = arg;
            break;
        case kLog:
            out.log = arg;
            break;
        case kAnimate:
            out.animate = true;
            break;
        case kHelp:
            out.help = true;
            break;
        default:
            // getopt_long returns '?' both for an unknown option and for a missing required value.
            // By then optind has moved past the word just scanned, which argv[optind - 1] names,
            // and the bounds check keeps that index within argv.
            error = std::string("unknown option or missing value: ") +
                    ((optind > 0 && optind <= argc) ? argv[optind - 1] : "?");
            return false;
        }
    }
    // By glibc's default, getopt_long moves words that are not options to the end, so any word
    // left from optind on is rejected here.
    if (optind < argc) {
        error = std::string("unexpected argument: ") + argv[optind];
        return false;
    }
    // Checked after the scan, so the order in which the two options appear does not matter.
    if (!out.link.empty() && !out.device.empty()) {
        error = "--link and --device exclude each other";
        return false;
    }
    return true;
}

// A single string literal, so it is valid for the whole program.
const char* Usage()
{
    return "usage: qk6120-sim [options]\n"
           "A model of the QK6120 on a pseudo-terminal (or a given device). Prints the line's path.\n"
           "\n"
           "Line:\n"
           "  --link PATH            make PATH a symbolic link to the pseudo-terminal's slave\n"
           "  --device PATH          serve this serial device instead of a pseudo-terminal\n"
           "  --pace                 take as long as 9600 baud 8N2 (1.1458 ms a byte, both ways;\n"
           "                         the default)\n"
           "  --no-pace              as quick as the pseudo-terminal: replies come sooner than any\n"
           "                         real line can carry them, and a write judges them stray\n"
           "State:\n"
           "  --t1 .. --t4 X         one reading (defaults 23.5, 5, 123.456, -0.04)\n"
           "  --readings A,B,C,D     readings from T1 on\n"
           "  --flags BYTE           flag byte, e.g. 0xA0 (bit 7 flag 1 .. bit 4 flag 4)\n"
           "  --battery N            raw battery reading 0..65535 (default 512)\n"
           "  --version TEXT         version text in UTF-8; sent as Windows-1251\n"
           "  --version-hex HEX      version text as raw bytes, e.g. \"51 4B 36\"\n"
           "  --accept-byte B        reply to a good block: a character, 0..255, or \"sum\" (default O)\n"
           "  --animate              let readings, battery and flags drift (for the demo)\n"
           "Faults (reply faults apply to --fault-commands, default all six):\n"
           "  --silent               answer nothing\n"
           "  --garbage[=HEX]        answer these bytes instead (random bytes of the reply's length)\n"
           "  --late-ms N            hold every reply back N ms\n"
           "  --trickle-ms N         send the bytes of every reply N ms apart\n"
           "  --short N              send only the first N bytes of every reply\n"
           "  --fault-commands CHARS e.g. tV: the commands the five faults above apply to\n"
           "  --reject-block K       answer \"B\" to block K of every write\n"
           "  --silent-after-echo    echo \"W\", then answer no block\n"
           "  --hangup-after K       close the line once K blocks are answered (0: after the echo)\n"
           "  --stray WHERE[:HH]     one unasked byte (default 57, \"W\") in every write, after the\n"
           "                         echo, the header, or the reply to block WHERE: echo|header|0..239\n"
           "  --seed N               seed of the random garbage (default 1)\n"
           "Records:\n"
           "  --write-timeout-ms N   drop a write after N ms without a byte (default 2000; 0 never)\n"
           "  --save-image FILE      keep header + blocks of each write in FILE\n"
           "  --log FILE             log every byte with its time\n"
           "  --help\n";
}

}  // namespace qk6120
