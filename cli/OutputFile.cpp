#include "OutputFile.h"

#include "Console.h"
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason()
{
    return ErrorReason(ErrorFromErrno(errno)).str();
}

}  // namespace

ExitCode WriteOutputFile(const std::string& path, std::span<const BYTE> bytes)
{
    if (SystemSeam::HoldsOtherThanAFile(path)) {
        Console::Error(path + ": not a regular file; nothing written");
        return ExitCode::CannotCreate;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        Console::Error(path + ": " + Reason());
        return ExitCode::CannotCreate;
    }
    std::size_t done = 0;
    bool written = true;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const std::string reason = written ? std::string() : Reason();
    // mkstemp makes the file for its owner alone; an output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (close(fd) != 0 && written) {
        written = false;
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string why = reason.empty() ? Reason() : reason;
        unlink(temporary.c_str());
        Console::Error(path + ": " + why + "; nothing written");
        return ExitCode::Io;
    }
    return ExitCode::Ok;
}
