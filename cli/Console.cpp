#include "Console.h"

#ifdef _WIN32
#include "platform/afx/SystemWin32.h"
#endif

#include <cstdio>
#include <mutex>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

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
#ifdef _WIN32
    // The runtime would turn each '\n' of a decoded image into "\r\n": bytes pass as they are.
    static const bool binary = (_setmode(_fileno(stdout), _O_BINARY), _setmode(_fileno(stderr), _O_BINARY), true);
    (void)binary;
    // A console shows text in its own code page: it is given UTF-16, so that a Cyrillic file name
    // reads as written. Pipes and files get the UTF-8 bytes.
    const HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = afx_win32::Utf16(text);
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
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

#ifdef _WIN32
bool StdoutIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

bool StderrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

int StderrColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns >= 20)
            return columns;
    }
    return 80;
}
#else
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
#endif

}  // namespace Console
