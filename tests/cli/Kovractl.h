// kovractl run as a child process, as a script or a production line runs it: its exit code, what
// it printed on stdout and stderr, how long it took and how much processor time it used.
#pragma once

#include <string>
#include <vector>

struct RunOptions {
    std::vector<std::string> environment;  // "NAME=value" set on top of the test's own
    int stdoutFd = -1;                     // given: the child's stdout goes there (a terminal, say)
    int stderrFd = -1;                     // given: the child's stderr goes there
    int timeoutSeconds = 60;               // the child is killed after this
    int interruptAfterMs = 0;              // given: interruptSignal this long after the start
    int interruptSignal = 2;               // SIGINT (Ctrl-C) unless another is named
    std::string workingDirectory{};        // given: the child starts there
    std::vector<std::string> wrapper{};    // given: the program (full path) and words run before kovractl's
    bool ignoreSigpipe = false;            // the child starts with SIGPIPE ignored, as some shells leave it
};

struct RunResult {
    int exitCode = -1;  // 128 + signal when killed
    std::string out;
    std::string err;
    double seconds = 0;
    double cpuSeconds = 0;   // user + system time of the child
    long maxResidentKb = 0;  // the child's peak resident memory
};

RunResult RunKovractl(const std::vector<std::string>& args, const RunOptions& options = {});

// The lines of text, without their ends.
std::vector<std::string> Lines(const std::string& text);
// A JSON event without its "time" member, for comparing events whole.
std::string WithoutTime(const std::string& event);
// The journal's lines of one port's blocks and strays: those between a run's first line and the
// port's result line.
std::vector<std::string> BlockLines(const std::vector<std::string>& journal, const std::string& port);
