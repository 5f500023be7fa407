// kovra's command line from outside: --help and --version print and end without a window, and
// without a display the program says so in one line instead of aborting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Runs the built program as a child through posix_spawn, with its stdout and stderr on pipes and
// chosen variables removed from its environment, then checks what it printed and how it exited.
// RunKovra builds null-terminated argument and environment arrays, spawns the child, reads both
// pipes to end of file, and only then waits for it. Each run yields one Ran holding the exit code
// and both outputs.
extern char** environ;

namespace {

// Result of one run. exitCode stays -1 when a pipe or the spawn fails, so a launch that never
// happened shows up as a wrong exit code.
struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Appends chunks until read returns 0 at end of file, or -1 on error. End of file comes only after
// every write end of the pipe is closed, so the parent must close its own copies first.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// kovra with these arguments, its environment without the display variables named in `unset`.
Ran RunKovra(const std::vector<std::string>& args, const std::vector<std::string>& unset)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        // An entry is dropped when it starts with a listed name followed by '='. So DISPLAY
        // removes DISPLAY=:0 but keeps DISPLAYX=1.
        for (const std::string& name : unset)
            keep = keep && entry.rfind(name + "=", 0) != 0;
        if (keep)
            env.push_back(entry);
    }
    // envp and argv point into the strings held by env and words, so those vectors must not change
    // before posix_spawn returns. Both arrays end with the null that posix_spawn needs.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KOVRA_PROGRAM;
    std::vector<std::string> words = args;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    Ran ran;
    if (pipe(out) != 0 || pipe(err) != 0)
        return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write ends become fds 1 and 2, and the read ends are closed there.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without these closes the parent would still hold write ends, and ReadAll would never see end
    // of file.
    close(out[1]);
    close(err[1]);
    if (spawned == 0) {
        // Small outputs: one pipe read to its end, then the other, cannot block the child.
        ran.out = ReadAll(out[0]);
        ran.err = ReadAll(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
        ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return ran;
}

// QT_QPA_PLATFORM is removed along with the display variables, so a platform set in the test's own
// environment cannot supply a display.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

}  // namespace

TEST(ProgramOptions, HelpAndVersionPrintWithoutAWindow)
{
    const Ran version = RunKovra({"--version"}, kNoDisplay);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kovra ", 0), 0u) << version.out;
    // The first newline sitting at size-1 means exactly one line ending in a newline. Output with
    // no newline gives npos and fails.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";

    for (const char* word : {"--help", "-h"}) {
        const Ran help = RunKovra({word}, kNoDisplay);
        EXPECT_EQ(help.exitCode, 0) << word;
        EXPECT_NE(help.out.find("--service"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("kovractl write"), std::string::npos) << help.out;
        EXPECT_TRUE(help.err.empty()) << help.err;
    }
}

TEST(ProgramOptions, NoDisplayIsOneLineAndExitOne)
{
    const Ran ran = RunKovra({}, kNoDisplay);
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err.rfind("kovra: no display", 0), 0u) << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
}
