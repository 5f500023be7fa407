// The least that any HEX-to-BIN converter has to do, as the yardstick for ours: the source read
// once in large blocks, one pass over its text with table lookups and none of the checks a real
// converter makes (checksums, misplaced colons, the end of the input inside a record), and one
// write of the image, made durable and put under its name the way the library puts its own
// (temporary file, fsync, rename), so that the floor pays what the output's safety costs too.
#pragma once

#include <string>

// Converts the Intel HEX file at hexPath (type 02 and 04 records, CR LF line ends) into binPath;
// false when a file could not be read or written.
bool ConvertAtTheFloor(const std::string& hexPath, const std::string& binPath);
