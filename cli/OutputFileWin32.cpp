// The output file on Windows: written whole or not at all through the framework's CAtomicFile,
// which makes it beside the target, puts it on the disk and moves it over the target in one step.
#include "OutputFile.h"

#include "Console.h"

#include "platform/afx/AtomicFile.h"
#include "platform/afx/LastError.h"

#include <algorithm>

ExitCode WriteOutputFile(const std::string& path, std::span<const BYTE> bytes)
{
    CAtomicFile file;
    if (!file.Open(path.c_str())) {
        Console::Error(path + ": not a file that can be written; nothing written");
        return ExitCode::CannotCreate;
    }
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, 1u << 20);
        written = file.File().Write(bytes.data() + done, static_cast<UINT>(n)) != FALSE;
        done += n;
    }
    if (!written || !file.Commit()) {
        Console::Error(path + ": " + ErrorReason(GetLastError()).str() + "; nothing written");
        return ExitCode::Io;
    }
    return ExitCode::Ok;
}
