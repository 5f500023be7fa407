// The real program, killed: kovra runs off screen against the device model on a pseudo-terminal,
// with a profile folder of the test's own, and gets SIGTERM, SIGINT or SIGHUP.
#include "ScratchDir.h"

#include "platform/comm/Comm.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

struct SignalCase {
    const char* name;
    int signal;
    bool portOpens;  // false: the port is missing, and its failure box is up when the signal comes
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Starts kovra with QT_QPA_PLATFORM=offscreen and XDG_CONFIG_HOME=configHome.
pid_t StartProgram(const std::string& configHome)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KOVRA_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    return child;
}

// The program has put its handler on the signal (its caught mask in /proc says so).
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// The exit status, or -1 when the program is still running after `limit`.
int WaitForExit(pid_t pid, std::chrono::milliseconds limit, int& status)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return 0;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

class SignalCloseTest : public testing::TestWithParam<SignalCase> {
protected:
    void TearDown() override
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    ScratchDir m_config;
    qk6120::DeviceModel m_model;
    pid_t m_pid = -1;
};

}  // namespace

// Mended: the signals ended kovra without OnDestroy, so the port choice was not stored and the
// pseudo-terminal kept its exclusive flag; the next start found the port "busy".
TEST_P(SignalCloseTest, ClosesAsTheCloseBoxDoes)
{
    const SignalCase& c = GetParam();
    std::string error;
    ASSERT_TRUE(m_model.OpenPty(&error)) << error;
    ASSERT_TRUE(m_model.Start());
    const std::string profile = m_config / "kovra.INI";
    const std::string port = c.portOpens ? m_model.SlavePath() : "/nonexistent/kovra-port";
    WriteWholeFile(profile, "; the test's own profile\n[PORTS]\nCom2=" + port + "\n");

    m_pid = StartProgram(m_config.Path().string());
    ASSERT_GT(m_pid, 0);
    const auto started = Clock::now();
    while (!Catches(m_pid, c.signal) && Clock::now() - started < 20s)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(Catches(m_pid, c.signal)) << "the program never took the signal";
    if (c.portOpens)
        ASSERT_TRUE(m_model.WaitForCommands(2, 20000ms)) << "the poll runs";
    else
        std::this_thread::sleep_for(500ms);  // the failure box is up, or comes up and is closed

    ASSERT_EQ(kill(m_pid, c.signal), 0);
    int status = 0;
    ASSERT_EQ(WaitForExit(m_pid, 20000ms, status), 0) << "the program did not end";
    m_pid = -1;

    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(profile), "; the test's own profile\n[PORTS]\nCom2=" + port + "\n[DATA]\nkovra_port=1\n")
        << "OnDestroy stored the choice";
    if (!c.portOpens)
        return;
    // The port was released, its exclusive flag with it: the next run opens it at once.
    const int probe = open(m_model.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    int exclusive = 1;
    ASSERT_EQ(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    close(probe);
    const HANDLE again = CreateFileA(m_model.SlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

INSTANTIATE_TEST_SUITE_P(app, SignalCloseTest,
                         testing::Values(SignalCase{"Term", SIGTERM, true}, SignalCase{"Int", SIGINT, true},
                                         SignalCase{"Hup", SIGHUP, true},
                                         SignalCase{"TermOverTheFailureBox", SIGTERM, false},
                                         SignalCase{"IntOverTheFailureBox", SIGINT, false},
                                         SignalCase{"HupOverTheFailureBox", SIGHUP, false}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
