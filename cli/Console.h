// Where kovractl's words go: results to stdout, messages to stderr, one whole line at a time
// even when several writer threads report at once.
#pragma once

#include "Arguments.h"

#include <cstddef>
#include <string>

namespace Console {

// What is said besides errors and results (-q, -v); Normal until it is set.
void SetVerbosity(Verbosity verbosity);
// "kovractl: text" on stderr.
void Error(const std::string& text);
// "kovractl: text" on stderr with -v only: what the tool does on the way.
void Note(const std::string& text);
// text as it is on stdout (the caller ends its lines), flushed; false when not all of it got out.
bool Out(const std::string& text);
// bytes as they are on stdout, flushed, never through a console's conversion of text; false
// when not all of them got out.
bool OutBytes(const void* bytes, std::size_t size);
// The errno of the first write to stdout that failed; 0 while every one got out. Once a write
// has failed, stdout takes nothing more: a later line must not read as if it followed.
int OutFailure();
// text as it is on stderr, flushed: progress, redrawn in place on a terminal; nothing with -q.
void Progress(const std::string& text);

bool StdoutIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when it does not say.
int StderrColumns();

}  // namespace Console
