// qk6120-sim: the device model as a process, for the demo and for trying the program by hand.
#include "Animation.h"
#include "CommandLine.h"
#include "DeviceModel.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qk6120;

namespace {

// Creates a symbolic link at link pointing to target, first removing a link already there. It
// fails with a message in error when something other than a link occupies the path or when
// symlink() fails.
bool MakeLink(const std::string& link, const std::string& target, std::string& error)
{
    struct stat info {};
    if (lstat(link.c_str(), &info) == 0) {
        // A link left by an earlier run is ours to replace; anything else is not ours to remove.
        if (!S_ISLNK(info.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = "symlink " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RemoveLink(const std::string& link, const std::string& target)
{
    // readlink() writes no terminating null, so one byte is kept free for the one added below. A
    // target of 4095 bytes or more is cut short and then cannot match.
    char buffer[4096];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    // A path that is missing or is not a symbolic link is left alone.
    if (length < 0)
        return;
    buffer[length] = '\0';
    if (target == buffer)  // only when it still points to our line
        unlink(link.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine options;
    std::string error;
    // Bad options print the error and usage text and exit with status 2; setup failures below exit
    // with 1.
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "qk6120-sim: %s\n\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }

    // The main thread takes SIGINT and SIGTERM itself; blocked before the model's thread starts,
    // so that thread inherits the mask and no handler runs at an awkward moment.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DeviceModel model;
    model.SetState(options.state);
    model.SetFaults(options.faults);
    model.SetPacing(options.pace);
    if (options.writeTimeoutMs)
        model.SetWriteIdleTimeout(std::chrono::milliseconds(*options.writeTimeoutMs));
    model.SetSaveImagePath(options.saveImage);
    if (!options.log.empty() && !model.SetLogFile(options.log, &error)) {
        std::fprintf(stderr, "qk6120-sim: %s\n", error.c_str());
        return 1;
    }

    // With no device given, the model opens a pseudo-terminal and its slave path becomes the line
    // that clients open.
    const bool opened = options.device.empty() ? model.OpenPty(&error) : model.OpenDevice(options.device, &error);
    if (!opened) {
        std::fprintf(stderr, "qk6120-sim: %s\n", error.c_str());
        return 1;
    }
    const std::string linePath = options.device.empty() ? model.SlavePath() : options.device;
    if (!options.link.empty() && !MakeLink(options.link, linePath, error)) {
        std::fprintf(stderr, "qk6120-sim: %s\n", error.c_str());
        return 1;
    }
    // The link made just above is removed here, so a failed start does not leave it behind.
    if (!model.Start()) {
        std::fprintf(stderr, "qk6120-sim: cannot start the service thread\n");
        if (!options.link.empty())
            RemoveLink(options.link, linePath);
        return 1;
    }
    // The path is printed only once the service thread runs, and is flushed so a parent reading
    // the pipe sees it at once.
    std::printf("%s\n", linePath.c_str());
    std::fflush(stdout);

    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        const timespec tick{0, 200'000'000};
        // Waits at most 200 ms, so the hang-up check and animation run about five times a second;
        // a timeout returns -1, which matches neither signal.
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        if (model.IsHungUp()) {
            std::fprintf(stderr, "qk6120-sim: line closed by --hangup-after\n");
            break;
        }
        if (options.animate) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            // Drift gets the starting state and the total elapsed seconds each tick, not the
            // previous tick's values.
            const DeviceState drifted = Drift(options.state, seconds);
            model.SetReadings(drifted.readings);
            model.SetBattery(drifted.battery);
            model.SetFlags(drifted.flags);
        }
    }

    model.Stop();
    // RemoveLink keeps the link if something else has since pointed it at a different line.
    if (!options.link.empty())
        RemoveLink(options.link, linePath);
    return 0;
}
