/*
 * Runs kovractl as a child process with posix_spawn, with stdin read from /dev/null and stdout and
 * stderr collected through pipes until both pipes close or a deadline passes. It then reaps the
 * child with wait4 to get the exit status, wall time, CPU time and peak memory. Environment lays
 * the overrides over the inherited environment, and Pointers turns string vectors into the
 * null-terminated char* arrays that posix_spawn takes. Those arrays point into the string vectors,
 * so the vectors must stay alive and unchanged until the spawn returns. Lines, WithoutTime and
 * BlockLines are text helpers for the output and journal the tests capture.
 */
#include "Kovractl.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Drops each inherited entry whose name (the text before '=') matches an override's name, then
// appends all the overrides. For example, an inherited LANG=C with the override LANG=fr_FR leaves
// only LANG=fr_FR, placed last.
std::vector<std::string> Environment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides)
            replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The pointers alias the strings' own buffers. The trailing nullptr ends the array, as exec-style
// calls require.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunResult RunKovractl(const std::vector<std::string>& args, const RunOptions& options)
{
    RunResult result;
    std::vector<std::string> argvWords = args;
    argvWords.insert(argvWords.begin(), KOVRACTL_PROGRAM);
    // The program goes in first and the wrapper in front of it, so argv becomes wrapper words,
    // program, args. argv[0] is the path that is spawned, so the wrapper's first word must be a
    // full path.
    argvWords.insert(argvWords.begin(), options.wrapper.begin(), options.wrapper.end());
    std::vector<std::string> envWords = Environment(options.environment);
    std::vector<char*> argv = Pointers(argvWords);
    std::vector<char*> envp = Pointers(envWords);

    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 onto fd 1 and fd 2 gives
    // the child plain copies that stay open across exec.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // A failed pipe returns exitCode -1 with empty output.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an fd given, the child writes there and its pipe only sees end of file once the write
    // end is closed below.
    posix_spawn_file_actions_adddup2(&actions, options.stdoutFd >= 0 ? options.stdoutFd : outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, options.stderrFd >= 0 ? options.stderrFd : errPipe[1], 2);
    // A child that reads stdin meets end of file at once instead of waiting on the test's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());

    // An ignored signal stays ignored across exec, so the child inherits the parent's for a moment.
    struct sigaction oldPipe {};
    if (options.ignoreSigpipe) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &oldPipe);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (options.ignoreSigpipe)
        sigaction(SIGPIPE, &oldPipe, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends. Otherwise it holds the pipes open itself, and read
    // would never return 0.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    const auto deadline = start + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool killed = false;
    bool interrupted = false;
    while (open > 0) {
        // The signal is sent once, at the first wake-up at or after interruptAfterMs. The 50 ms
        // poll cap below bounds how late it can come.
        if (options.interruptAfterMs > 0 && !interrupted &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(options.interruptAfterMs)) {
            kill(pid, options.interruptSignal);
            interrupted = true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Past the deadline the child gets SIGKILL. wait4 below still reaps it, and its exit code
        // becomes 128 + 9 = 137.
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // Waits at most 50 ms so the interrupt and deadline checks keep running. A failed poll,
        // such as one interrupted by a signal, is simply retried.
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left, 50))) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            // A hang-up also sets revents. A read of 0 (end of file) or -1 closes that pipe and
            // counts it done, and each wake-up reads at most 4096 bytes per pipe.
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);

    int status = 0;
    rusage usage{};
    // Blocks until the child is gone, including after SIGKILL, and fills usage for that child.
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // User plus system time, for example 1.2 s + 0.3 s gives 1.5.
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.maxResidentKb = usage.ru_maxrss;
    // A child ended by SIGINT reports 130.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (killed)
        result.err += "\n[killed after " + std::to_string(options.timeoutSeconds) + " s]";
    return result;
}

// Splits on '\n' only, so a '\r' before it stays in the line. "a\n\nb" gives {"a", "", "b"}, "a\n"
// gives {"a"}, and "" gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Cuts the first ,"time":"…" member through its closing quote. {"e":1,"time":"T"} becomes {"e":1},
// and an event without the key comes back unchanged.
std::string WithoutTime(const std::string& event)
{
    const std::string key = ",\"time\":\"";
    const std::size_t at = event.find(key);
    if (at == std::string::npos)
        return event;
    const std::size_t end = event.find('"', at + key.size());
    return event.substr(0, at) + event.substr(end + 1);
}

// Keeps only lines that begin with the port followed by " block=", which covers both block lines
// and stray lines; the port's result line begins "PORT result=" and drops out.
std::vector<std::string> BlockLines(const std::vector<std::string>& journal, const std::string& port)
{
    std::vector<std::string> lines;
    for (const std::string& line : journal)
        if (line.rfind(port + " block=", 0) == 0)
            lines.push_back(line);
    return lines;
}
