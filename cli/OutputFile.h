// An output of the tool appears whole or not at all: written beside its name under a temporary
// name and renamed over it only when every byte is out.
#pragma once

#include "ExitCodes.h"

#include "platform/afx/AfxTypes.h"

#include <span>
#include <string>

// Ok; CannotCreate when the file cannot be made (a folder or device in the way included);
// Io when it could not be written. A line on stderr says which.
ExitCode WriteOutputFile(const std::string& path, std::span<const BYTE> bytes);
