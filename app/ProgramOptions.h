// What "kovra --help" and "kovra --version" print; the window takes no other word of its command
// line than "--service".
#pragma once

#include <optional>
#include <string>

// The text to print instead of starting the window, when the command line asks for one.
std::optional<std::string> InfoRequested(int argc, const char* const* argv);
