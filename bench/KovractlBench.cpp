// kovractl as a whole process, as a production line runs it:
// - write against the device model paced as a 9600-baud 8N2 line, to one port and to three at
//   once, next to the line's own limit, (31,217 bytes out + 241 back) x 11 / 9600 = 36.05 s;
// - convert of a full 1 MiB image, next to objcopy -I ihex -O binary on the same file.
//
// Usage: kovractl_bench [convert repeats] [work folder]   (defaults: 7, a fresh folder under /tmp)
// WRITE_RUNS=0 in the environment leaves the writes out (they take over half a minute each).
#include "BenchSupport.h"

#include "tools/qk6120-sim/DeviceModel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kLineLimitSeconds = (31217.0 + 241.0) * 11.0 / 9600.0;

// Runs a program to its end with its output thrown away; its exit status.
int Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One write of cod to `ports` paced models at once; the process's time, or -1 when it failed.
double TimedWrite(const std::string& cod, int ports)
{
    std::vector<std::unique_ptr<qk6120::DeviceModel>> models;
    std::vector<std::string> args = {KOVRACTL_PROGRAM, "write", cod};
    for (int i = 0; i < ports; ++i) {
        auto model = std::make_unique<qk6120::DeviceModel>();
        std::string error;
        if (!model->OpenPty(&error) || !model->Start()) {
            std::fprintf(stderr, "device model: %s\n", error.c_str());
            return -1;
        }
        model->SetPacing(true);
        args.push_back("--port");
        args.push_back(model->SlavePath());
        models.push_back(std::move(model));
    }
    const auto start = Clock::now();
    const int status = Run(args);
    const double seconds = Seconds(Clock::now() - start);
    bool complete = status == 0;
    for (const auto& model : models) {
        const auto write = model->LastWrite();
        complete = complete && write && write->BlockCount() == 240;
        model->Stop();
    }
    return complete ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path work = BenchFolder(argc, argv, "kovractl-bench");
    if (work.empty())
        return 1;
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    int failures = 0;

    const char* writeRuns = std::getenv("WRITE_RUNS");
    if (!writeRuns || std::atoi(writeRuns) > 0) {
        const std::string cod = (work / "6120bench.cod").string();
        std::mt19937 random(1);
        std::vector<char> bytes(256 + 30720);
        for (char& b : bytes)
            b = static_cast<char>(random());
        std::ofstream(cod, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

        std::printf("kovractl write against the model paced at 9600 baud 8N2; line limit %.2f s\n", kLineLimitSeconds);
        const double one = TimedWrite(cod, 1);
        const double three = TimedWrite(cod, 3);
        failures += one < 0 ? 1 : 0;
        failures += three < 0 ? 1 : 0;
        std::printf("  one port:    %6.2f s  = %.4f x the line limit   (goal <= 1.015)\n", one,
                    one / kLineLimitSeconds);
        std::printf("  three ports: %6.2f s  = %.4f x one port's time (goal <= 1.05)\n", three, three / one);
    }

    const std::string hex = (work / "full1m.hex").string();
    {
        const std::string text = FullHex(RandomImage(1 << 20, 7));
        std::ofstream(hex, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::string objcopyOut = (work / "full1m-objcopy.bin").string();
    const std::vector<double> tool = TimedRuns(repeats, [&] {
        failures += Run({KOVRACTL_PROGRAM, "convert", hex}) != 0;
    });
    const std::vector<double> objcopy = TimedRuns(repeats, [&] {
        failures += Run({"objcopy", "-I", "ihex", "-O", "binary", hex, objcopyOut}) != 0;
    });
    const std::string ours = ReadAll((work / "full1m.bin").string());
    if (ours != ReadAll(objcopyOut)) {
        std::fprintf(stderr, "the BIN images differ\n");
        ++failures;
    }
    std::printf("\nconvert of a full 1 MiB image (%d runs, median [min..max] ms), whole processes\n", repeats);
    std::printf("  kovractl convert (BIN + COD)  %8.1f  [%.1f..%.1f]\n", tool[tool.size() / 2], tool.front(),
                tool.back());
    std::printf("  objcopy -I ihex -O binary     %8.1f  [%.1f..%.1f]\n", objcopy[objcopy.size() / 2], objcopy.front(),
                objcopy.back());
    if (argc <= 2)
        fs::remove_all(work);
    return failures ? 1 : 0;
}
