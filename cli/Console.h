// Where kovractl's words go: results to stdout, messages to stderr, one whole line at a time
// even when several writer threads report at once.
#pragma once

#include <string>

namespace Console {

// "kovractl: text" on stderr.
void Error(const std::string& text);
// text as it is on stdout (the caller ends its lines), flushed.
void Out(const std::string& text);
// text as it is on stderr, flushed: progress, redrawn in place on a terminal.
void Progress(const std::string& text);

bool StdoutIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when it does not say.
int StderrColumns();

}  // namespace Console
