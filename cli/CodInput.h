// A COD image as an input of decode and verify: a regular file, no shorter than its key and no
// longer than the largest image a COD carries, read a block at a time.
#pragma once

#include "ExitCodes.h"

#include "image/CodImage.h"
#include "platform/afx/File.h"

#include <cstdint>
#include <string>

// Ok, or BadInput with a line on stderr when a file of length bytes cannot be a COD image: shorter
// than its key, or longer than the key and kCodDataLimit bytes of data. Judged before any of it
// is read.
ExitCode CheckCodLength(const std::string& path, std::uint64_t length);

// Opens the COD image at path for reading and judges its length as CheckCodLength does; Ok, or
// the failure with a line on stderr.
ExitCode OpenCodInput(const std::string& path, CFile& cod);

// The exit code and the line on stderr for a decoding that did not get through the COD image
// (the file changed while it was read, or could not be read).
ExitCode ReportCodReadFailure(const std::string& path, CodResult result);
