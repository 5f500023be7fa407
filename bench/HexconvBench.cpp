// HEX -> BIN (-> COD) through the library, side by side with objcopy, srec_cat and the bare
// read-parse-write floor, in the process and as whole programs, on full random images of 128 KiB
// and 1 MiB (16-byte records under type-02 segments) and 16 MiB (under type-04 upper addresses).
// Every round runs every tool once, so a machine that slows down for a while slows all of them.
// Prints one row per tool and size for bench/run.sh (see PrintRow), then the memory line.
//
// Usage: hexconv_bench [rounds] [work folder]   (defaults: 11, a fresh folder under /tmp)
// KOVRACTL names a kovractl to time as "kovractl convert SOURCE" as well.
#include "BenchSupport.h"
#include "HexFloor.h"

#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class CountingPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString&, UINT) override
    {
        std::fprintf(stderr, "unexpected message box: %s\n", static_cast<LPCTSTR>(text));
        ++boxes;
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path.Empty();
        return FALSE;
    }
    int boxes = 0;
};

// Runs args to its end with its output thrown away, or into output when one is named; false when
// it could not start or did not exit with 0.
bool Spawn(const std::vector<std::string>& args, const std::string& output = "/dev/null")
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

struct Tool {
    const char* kind;  // "in-process" or "process"
    std::string name;
    std::string source;  // each tool converts a copy of its own, so that its outputs can be checked
    std::string command;
    std::function<bool()> run;
    std::vector<double> ms;
};

// The COD image must be the key and then every image byte offset by its key byte.
bool CodMatches(const std::string& cod, const std::vector<unsigned char>& image)
{
    if (cod.size() != 256 + image.size())
        return false;
    for (std::size_t j = 0; j < image.size(); ++j) {
        if (static_cast<unsigned char>(cod[256 + j] - cod[j % 256]) != image[j])
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const fs::path dir = BenchFolder(argc, argv, "hexconv-bench");
    if (dir.empty())
        return 1;
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string floorProgram = (bin / "hexconv_floor").string();
    const std::string convertProgram = (bin / "hexconv_convert").string();
    const char* kovractl = std::getenv("KOVRACTL");

    CountingPrompts prompts;
    AfxSetPrompts(&prompts);
    bool same = true;

    for (const BenchSize& size : kBenchSizes) {
        std::vector<unsigned char> image = RandomImage(size.bytes, 12345);
        image.back() = 0x00;  // so that the COD image carries all of it
        const std::string text = BenchHex(image);
        std::fprintf(stderr, "%s image: %zu bytes of HEX\n", size.label, text.size());
        auto source = [&](const char* tool) {
            const std::string path = (dir / (std::string(size.label) + "-" + tool + ".hex")).string();
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            return path;
        };
        auto stem = [](const std::string& hex) { return hex.substr(0, hex.size() - 3); };

        std::vector<Tool> tools;
        auto inProcess = [&](const char* name, const char* key, const std::string& command,
                             std::function<bool(const std::string&)> run) {
            const std::string hex = source(key);
            tools.push_back({"in-process", name, hex, command, [run, hex] { return run(hex); }, {}});
        };
        auto program = [&](const char* name, const char* key,
                           std::function<std::vector<std::string>(const std::string&)> args) {
            const std::string hex = source(key);
            const std::vector<std::string> a = args(hex);
            tools.push_back({"process", name, hex, Joined(a), [a] { return Spawn(a); }, {}});
        };
        inProcess("Convert", "convert", "Convert(SOURCE) in this process", [](const std::string& hex) {
            Convert(CString(hex));
            return converter.m_bImageWritten == TRUE;
        });
        inProcess("floor", "floor", "ConvertAtTheFloor(SOURCE, IMAGE) in this process",
                  [stem](const std::string& hex) { return ConvertAtTheFloor(hex, stem(hex) + "bin"); });
        program("floor program", "floorprog", [&](const std::string& hex) {
            return std::vector<std::string>{floorProgram, hex, stem(hex) + "bin"};
        });
        program("convert program", "convertprog", [&](const std::string& hex) {
            return std::vector<std::string>{convertProgram, hex};
        });
        if (kovractl)
            program("kovractl convert", "kovractl", [&](const std::string& hex) {
                return std::vector<std::string>{kovractl, "convert", hex};
            });
        program("objcopy", "objcopy", [&](const std::string& hex) {
            return std::vector<std::string>{"objcopy", "-I", "ihex", "-O", "binary", hex, stem(hex) + "bin"};
        });
        program("srec_cat", "srec", [&](const std::string& hex) {
            return std::vector<std::string>{
                "srec_cat",        hex,      "-Intel", "-fill", "0xFF", "0", std::to_string(size.bytes), "-o",
                stem(hex) + "bin", "-binary"};
        });
        program("process start", "true", [](const std::string&) { return std::vector<std::string>{"true"}; });

        for (int round = 0; round < rounds; ++round) {
            for (Tool& tool : tools) {
                bool ok = true;
                tool.ms.push_back(TimeOnce([&] { ok = tool.run(); }));
                if (!ok) {
                    std::fprintf(stderr, "%s failed on %s\n", tool.name.c_str(), tool.source.c_str());
                    same = false;
                }
            }
        }

        // The goals' ratios, round by round.
        auto times = [&](const std::string& name) -> const std::vector<double>* {
            for (const Tool& tool : tools)
                if (tool.name == name)
                    return &tool.ms;
            return nullptr;
        };
        for (const auto& [a, b] : {std::pair<const char*, const char*>{"Convert", "floor"},
                                   {"convert program", "floor program"},
                                   {"kovractl convert", "floor program"},
                                   {"objcopy", "convert program"},
                                   {"objcopy", "kovractl convert"}}) {
            if (times(a) != nullptr && times(b) != nullptr)
                PrintRatio(size.label, a, *times(a), b, *times(b));
        }

        const std::string expected(image.begin(), image.end());
        for (const Tool& tool : tools) {
            PrintRow(tool.kind, tool.name, size.label, tool.ms, tool.command);
            if (tool.name == "process start")
                continue;
            if (ReadAll(stem(tool.source) + "bin") != expected) {
                std::fprintf(stderr, "%s: the image of %s differs\n", tool.name.c_str(), tool.source.c_str());
                same = false;
            }
            if (tool.name.find("convert") != std::string::npos &&
                !CodMatches(ReadAll(stem(tool.source) + "cod"), image)) {
                std::fprintf(stderr, "%s: the COD image of %s differs\n", tool.name.c_str(), tool.source.c_str());
                same = false;
            }
        }

        if (size.bytes == kBenchSizes[2].bytes) {
            const std::string report = (dir / "memory.txt").string();
            if (Spawn({convertProgram, "--memory", source("memory")}, report)) {
                long before = 0;
                long peak = 0;
                if (std::sscanf(ReadAll(report).c_str(), "rss before %ld KiB, peak %ld KiB", &before, &peak) == 2)
                    std::printf("memory|%s|%ld|%ld|%zu\n", size.label, before, peak, size.bytes / 1024);
            }
        }
    }

    std::fprintf(stderr, "outputs %s; message boxes: %d\n", same ? "identical" : "DIFFER", prompts.boxes);
    if (argc <= 2)
        fs::remove_all(dir);
    return same && prompts.boxes == 0 ? 0 : 1;
}
