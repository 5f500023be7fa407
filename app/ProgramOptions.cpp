/*
 * Scans the command line for a request to print help or the version instead of opening the window.
 * The first such word decides, so "kovra --version --help" prints the version. Any other word is
 * passed over here.
 */
#include "ProgramOptions.h"

#include "KovraVersion.h"

#include <string_view>

namespace {

const char* const kHelp = "Usage: kovra [--service]\n"
                          "Watches a QK6120 on a serial line: four readings, four flags, the battery and the version,\n"
                          "polled every 300 ms. \"Открыть\" turns an Intel HEX build into the device's COD image.\n"
                          "\n"
                          "  --service    show the hidden \"Тест\", \"Запись\" and \"Выход\": the echo test and the\n"
                          "               firmware write from the window\n"
                          "  --help       this text\n"
                          "  --version    the version\n"
                          "\n"
                          "Com1..Com4 open /dev/ttyS0..3 unless kovra.INI in $XDG_CONFIG_HOME (~/.config) names\n"
                          "another device for them ([PORTS] Com2=/dev/ttyUSB0). From a script or a production line,\n"
                          "kovractl does the same: kovractl status, kovractl convert, kovractl write FILE --port P.\n"
                          "See man kovra and man kovractl.\n";

}  // namespace

std::optional<std::string> InfoRequested(int argc, const char* const* argv)
{
    // Starting at 1 skips the program name; with an argc of 0 or 1 nothing is found.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h")
            return std::string(kHelp);
        if (word == "--version")
            return std::string("kovra ") + KOVRA_VERSION_TEXT + "\n";
    }
    return std::nullopt;
}
