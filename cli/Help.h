// What --help and --version print.
#pragma once

#include <string>

std::string ToolHelp();
// The help of one command; the tool's help for an unknown name.
std::string CommandHelp(const std::string& command);
std::string VersionText();
