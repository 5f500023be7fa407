#include "Console.h"

#include <cstdio>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Console {

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

void Put(std::FILE* stream, const std::string& text)
{
    const std::lock_guard guard(Lock());
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void Error(const std::string& text)
{
    Put(stderr, "kovractl: " + text + "\n");
}

void Out(const std::string& text)
{
    Put(stdout, text);
}

void Progress(const std::string& text)
{
    Put(stderr, text);
}

bool StdoutIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool StderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

int StderrColumns()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20)
        return size.ws_col;
    return 80;
}

}  // namespace Console
