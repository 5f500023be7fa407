#include "Console.h"

#ifdef _WIN32
#include "platform/afx/SystemWin32.h"
#endif

#include <cerrno>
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

// Guarded by Lock().
int stdoutFailure = 0;
// Set once, before any command runs.
Verbosity verbosityLevel = Verbosity::Normal;

// Sends size bytes to stream and flushes it; the errno of the failure, 0 when all got out.
int Put(std::FILE* stream, const char* bytes, std::size_t size, bool text)
{
#ifdef _WIN32
    // The runtime would turn each '\n' of a decoded image into "\r\n": bytes pass as they are.
    static const bool binary = (_setmode(_fileno(stdout), _O_BINARY), _setmode(_fileno(stderr), _O_BINARY), true);
    (void)binary;
    // A console shows text in its own code page: it is given UTF-16, so that a Cyrillic file name
    // reads as written. Pipes and files get the UTF-8 bytes.
    const HANDLE handle = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (text && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = afx_win32::Utf16(std::string(bytes, size));
        std::fflush(stream);
        DWORD written = 0;
        const BOOL ok = WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return ok && written == wide.size() ? 0 : EIO;
    }
#else
    (void)text;
#endif
    errno = 0;
    const bool written = size == 0 || std::fwrite(bytes, 1, size, stream) == size;
    const bool flushed = std::fflush(stream) == 0;
    if (written && flushed)
        return 0;
    return errno != 0 ? errno : EIO;
}

bool PutOut(const char* bytes, std::size_t size, bool text)
{
    const std::lock_guard guard(Lock());
    if (stdoutFailure != 0)
        return false;
    stdoutFailure = Put(stdout, bytes, size, text);
    return stdoutFailure == 0;
}

}  // namespace

void SetVerbosity(Verbosity verbosity)
{
    const std::lock_guard guard(Lock());
    verbosityLevel = verbosity;
}

void Note(const std::string& text)
{
    {
        const std::lock_guard guard(Lock());
        if (verbosityLevel != Verbosity::Verbose)
            return;
    }
    Error(text);
}

void Error(const std::string& text)
{
    const std::string line = "kovractl: " + text + "\n";
    const std::lock_guard guard(Lock());
    Put(stderr, line.data(), line.size(), true);
}

bool Out(const std::string& text)
{
    return PutOut(text.data(), text.size(), true);
}

bool OutBytes(const void* bytes, std::size_t size)
{
    return PutOut(static_cast<const char*>(bytes), size, false);
}

int OutFailure()
{
    const std::lock_guard guard(Lock());
    return stdoutFailure;
}

void Progress(const std::string& text)
{
    const std::lock_guard guard(Lock());
    if (verbosityLevel == Verbosity::Quiet)
        return;
    Put(stderr, text.data(), text.size(), true);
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
