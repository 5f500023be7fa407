// "status": one round of "t", "l", "b", "V", shown as the window shows it or as one JSON object;
// --watch repeats every 300 ms, as the window's poll does, until Ctrl-C.
#include "Commands.h"
#include "Console.h"
#include "DevicePort.h"
#include "DeviceStatus.h"
#include "PortWriter.h"
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(300);

volatile std::sig_atomic_t g_stop = 0;

void AskToStop(int)
{
    g_stop = 1;
}

std::size_t LineCount(const std::string& text)
{
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// Each line of text cleared to its end, so a shorter value leaves nothing of a longer one.
std::string InPlace(const std::string& text, std::size_t linesBefore)
{
    std::string out = linesBefore ? "\x1b[" + std::to_string(linesBefore) + "A" : std::string();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out += "\r\x1b[2K" + text.substr(start, end - start) + "\n";
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

}  // namespace

ExitCode RunStatus(const Arguments& arguments)
{
    const std::string name = ChosenPort(arguments);
    if (name.empty())
        return ExitCode::Usage;
    DevicePort port;
    if (!port.Open(name)) {
        Console::Error(port.FailureText());
        return port.FailureCode();
    }

    LineRecord line;
    if (!arguments.watch) {
        const DeviceStatus status = QueryStatus(port.Handle(), line);
        if (!status.AnyAnswer()) {
            Console::Error(name + ": the device does not answer any status query");
            return ExitCode::NoAnswer;
        }
        Console::Out(arguments.json ? StatusJson(status) + "\n" : StatusText(status));
        return ExitCode::Ok;
    }

    SystemSeam::CatchStopSignals(AskToStop);
    const bool redraw = !arguments.json && Console::StdoutIsTerminal();
    std::size_t shownLines = 0;
    auto next = std::chrono::steady_clock::now();
    while (!g_stop) {
        SetLastError(ERROR_SUCCESS);
        const DeviceStatus status = QueryStatus(port.Handle(), line);
        // An unplugged adapter answers nothing ever again: the watch ends instead of showing
        // dashes for ever.
        if (LineLostOnThisThread()) {
            Console::Error(name + ": the line was lost");
            return ExitCode::Io;
        }
        bool shown = true;
        if (arguments.json) {
            shown = Console::Out(StatusJson(status) + "\n");
        } else if (redraw) {
            const std::string text = StatusText(status);
            shown = Console::Out(InPlace(text, shownLines));
            shownLines = LineCount(text);
        } else {
            shown = Console::Out(StatusText(status) + "\n");
        }
        // A stdout that takes no more ends the watch; the failure is the run's exit code.
        if (!shown)
            break;
        next += kWatchPeriod;
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now;
        // Short sleeps, so Ctrl-C ends the watch at once rather than after the round.
        while (!g_stop && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ExitCode::Ok;
}
