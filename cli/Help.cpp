/*
 * Builds the texts for --help, for help on one command, and for --version. ExitCodeTable lists 0
 * first, then each code of kFailureCodes in that order, with its number, kind name and meaning,
 * all taken from ExitCodes.cpp. Because the table is built from those functions, it cannot drift
 * from them. ToolHelp and every known command's help end with this table. CommandHelp also adds
 * the -q and -v lines to each command's text. An unknown command name gets the whole tool's help
 * instead.
 */
#include "Help.h"

#include "ExitCodes.h"

#include "KovraVersion.h"

#include "image/CodImage.h"

#include <cstdio>

namespace {

// Each row prints the number right-aligned in three columns and the kind name padded to 14
// characters, so the meanings line up. A row longer than 199 characters would be cut short by
// snprintf. The longest meaning, that of Rejected, gives a row of about 140.
std::string ExitCodeTable()
{
    std::string text = "Exit codes (the same for every command):\n";
    char line[200];
    // Ok's row is written here by hand because kFailureCodes leaves Ok out. Its kind column is
    // blank, matching KindName's empty string.
    std::snprintf(line, sizeof line, "  %3d  %-14s %s\n", 0, "", "success");
    text += line;
    for (ExitCode code : kFailureCodes) {
        std::snprintf(line, sizeof line, "  %3d  %-14s %s\n", ToInt(code), KindName(code), KindMeaning(code));
        text += line;
    }
    return text;
}

// Shared by the status, echo and write texts, so the port option reads the same in each. The
// second line is indented to sit under the first line's description.
constexpr const char* kPortText =
    "  -p, --port P Com1..Com4 (mapped as kovra maps them, by the [PORTS] section of kovra.INI)\n"
    "               or a device path; without it, the port kovra has remembered\n";

}  // namespace

std::string ToolHelp()
{
    return std::string(
               "Usage: kovractl COMMAND [OPTIONS] [FILES]\n"
               "The QK6120 and its firmware images from the command line.\n\n"
               "Commands:\n"
               "  ports                      Com1..Com4 and the serial devices present, and what opening each gives\n"
               "  status [--watch] [--json]  the readings, flags, battery and version\n"
               "  echo                       the echo test; prints OK when the device answers\n"
               "  convert FILE.hex           the BIN and COD images beside the source, as Открыть makes them\n"
               "  decode FILE.cod [-o FILE]  the image a COD carries, key removed (-o -: stdout)\n"
               "  verify FILE.cod FILE.hex   succeeds when the COD carries exactly the HEX's image\n"
               "  write FILE [--port P]...   writes a COD (or HEX) image into one device or several at once\n\n"
               "Options (before or after the files; --opt=value or --opt value; -- ends them):\n"
               "  -h, --help     this text; after a command, that command's\n"
               "  --version      the version\n"
               "  -q, --quiet    no progress: only errors and the result\n"
               "  -v, --verbose  also what is done on the way: each device opened\n\n"
               "Results go to stdout, messages to stderr. No output may be one of the inputs (a link\n"
               "or another name for one included): such a run writes nothing and ends with 64.\n\n") +
           ExitCodeTable();
}

std::string CommandHelp(const std::string& command)
{
    std::string text;
    // Each branch fills text for one known command. The shared -q and -v lines and the exit code
    // table are appended after the chain, so no branch repeats them.
    if (command == "ports") {
        text = "Usage: kovractl ports\n"
               "Lists Com1..Com4 with the device each opens, then /dev/serial/by-id/*, ttyUSB*, ttyACM* and\n"
               "ttyS* with a UART; for each: opens, busy (and who holds it), no permission, missing.\n";
    } else if (command == "status") {
        text = std::string("Usage: kovractl status [--port P] [--watch] [--json]\n"
                           "One round of the status queries (t, l, b, V), shown as the window shows it.\n") +
               kPortText +
               "  --watch      repeat every 300 ms until Ctrl-C (redrawn in place on a terminal)\n"
               "  --json       one JSON object per round: t1..t4, flags, battery_raw, battery_v, version;\n"
               "               null for what the device did not answer\n";
    } else if (command == "echo") {
        text = std::string("Usage: kovractl echo [--port P]\n"
                           "The echo test: prints OK when the device echoes \"E\".\n") +
               kPortText;
    } else if (command == "convert") {
        text = "Usage: kovractl convert FILE.hex\n"
               "Writes the BIN and the COD image beside the source (its last three characters replaced by\n"
               "\"bin\" and \"cod\"), byte for byte as Открыть makes them, and prints their names.\n";
    } else if (command == "decode") {
        // The size limit is inserted from kCodDataLimit, so the number the help states always
        // matches the one the decode path refuses beyond.
        text = "Usage: kovractl decode FILE.cod [-o|--output FILE.bin|-]\n"
               "The image the COD carries, key removed: into FILE.bin (whole or not at all), or to stdout\n"
               "(-o -, or no -o) when that is not a terminal. A COD longer than its key and the largest\n"
               "image (" +
               std::to_string(kCodDataLimit) + " bytes) is refused unread.\n";
    } else if (command == "verify") {
        text = "Usage: kovractl verify FILE.cod FILE.hex\n"
               "Succeeds when the COD carries exactly the image the HEX converts to; nothing is left\n"
               "beside the HEX.\n";
    } else if (command == "write") {
        // The lines after kPortText continue the --port option with the same indentation. They
        // state that several ports are written at once, and that the exit code comes from the
        // first failing port in the order given.
        text = std::string("Usage: kovractl write FILE [--port P]... [--json] [--journal FILE]\n"
                           "Writes a COD image into the device as Запись does; a .hex source is converted first\n"
                           "and nothing is left beside it.\n") +
               kPortText +
               "               --port may be given several times: every device is written at once, one\n"
               "               writer per port, all with the same image; the exit code is 0 only when all\n"
               "               succeeded, else that of the first port (in the order given) that failed\n"
               "  --json       JSON lines on stdout: start, block, stray and one result per port, each\n"
               "               with its local time\n"
               "  --journal F  append the run to F: a line with the time, the image's path, size and\n"
               "               SHA-256 and the ports; one per block sent (port, block, sum, reply byte,\n"
               "               milliseconds, time); one result per port (outcome, block, seconds, time).\n"
               "               A run's lines are appended together when it ends, so runs that share\n"
               "               a journal never mix\n"
               "On a terminal, a progress bar per port on stderr (none with -q); each bar stops at its\n"
               "port's ending (written, REJECTED, NO ANSWER, LINE LOST, UNMATCHED, INTERRUPTED at block\n"
               "k) with its duration. Into a pipe, a line every tenth. Written ports are named on\n"
               "stdout, each failure once on stderr.\n"
               "A byte that cannot be a block's reply (it came before the block could cross the line, or\n"
               "where no reply was owed) fails the write at that block. SIGINT, SIGTERM and SIGHUP stop\n"
               "the write once the block on the line is answered.\n";
    } else {
        // Returns at once, so an unknown name gets the tool's help exactly once, without a second
        // set of option lines or a second exit code table.
        return ToolHelp();
    }
    // Reached only for a known command: its text gains the -q and -v lines, a blank line, and the
    // exit code table.
    text += "  -q, --quiet    no progress: only errors and the result\n"
            "  -v, --verbose  also what is done on the way: each device opened\n";
    return text + "\n" + ExitCodeTable();
}

std::string VersionText()
{
    // The version comes from the KOVRA_VERSION_TEXT macro. The line ends with a newline, so the
    // caller can print it as it is.
    return std::string("kovractl ") + KOVRA_VERSION_TEXT + "\n";
}
