// qk6120-sim as a process: the link, the options reaching the device, a clean end on SIGTERM.
#include "PtyClient.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using qk6120::Bytes;

// Declared so that posix_spawn can hand the child the test's own environment.
extern char** environ;

namespace {

struct Process {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

// Starts the simulator with its path placed before the given arguments. Its standard output goes
// into a pipe, and the read end of that pipe is returned. If the pipe cannot be made, both fields
// stay -1. If the spawn fails, pid is -1 but out still holds the read end, so callers close it in
// either case.
Process Spawn(std::vector<std::string> args)
{
    args.insert(args.begin(), QK6120_SIM_PROGRAM);
    // The pointers borrow the buffers of the strings in args, so args must outlive the posix_spawn
    // call below.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes standard output and the read end is closed, so the child
    // keeps only what it writes to.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Process process;
    if (posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the write end. ReadLine then sees end of file once the child is
    // gone, rather than waiting forever on a pipe the parent itself keeps open.
    close(pipeFds[1]);
    process.out = pipeFds[0];
    return process;
}

// Reads one byte at a time so that nothing after the newline is taken. Returns the line without
// its newline, or whatever came before end of file or an error.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // Gives the exit code, or 128 plus the signal number when the child was killed by a signal,
    // and -1 if waitpid fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(simProgram, ServesThroughTheLinkAndRemovesItOnSigterm)
{
    ScratchDir dir;
    const std::string link = dir / "cli_link";
    Process sim = Spawn({"--link", link, "--battery", "0x1234", "--version", "\xD0\x9E\xD0\xBA", "--flags", "0x50"});
    ASSERT_GT(sim.pid, 0);
    // The program's first output line is compared with the target of the link it made, so it must
    // be the slave's path.
    const std::string printed = ReadLine(sim.out);
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(printed, target);

    {
        PtyClient line(link);
        ASSERT_TRUE(line.IsOpen());
        line.Write(std::string_view("blV"));
        // The expected bytes trace the three commands in turn. "b" gives battery 0x1234 least
        // significant byte first (0x34 0x12), "l" gives flags 0x50, and "V" gives 'V', the length
        // 2 and the version text's two bytes.
        EXPECT_EQ(line.Read(7, 2000ms), (Bytes{0x34, 0x12, 0x50, 'V', 2, 0xCE, 0xEA}));
    }

    kill(sim.pid, SIGTERM);
    EXPECT_EQ(ExitStatus(sim.pid), 0);
    close(sim.out);
    struct stat info {};
    // The link must be gone after SIGTERM. lstat also finds a link that is left dangling.
    EXPECT_NE(lstat(link.c_str(), &info), 0);
}

TEST(simProgram, BadOptionExitsWithUsage)
{
    // 0x1FF does not fit in a byte, so the program refuses it and exits with status 2.
    Process sim = Spawn({"--flags", "0x1FF"});
    ASSERT_GT(sim.pid, 0);
    EXPECT_EQ(ExitStatus(sim.pid), 2);
    close(sim.out);
}
