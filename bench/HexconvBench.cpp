// HEX -> BIN through the library's Convert, side by side with objcopy and srec_cat on the same
// inputs and with a bare read-parse-write floor. Inputs: a full 128 KiB and a full 1 MiB image as
// 16-byte data records under type-02 segments 0000..F000, as compilers for the device write them.
//
// Usage: hexconv_bench [repeats] [work folder]   (defaults: 7, a fresh folder under /tmp)
#include "BenchSupport.h"

#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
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



int Digit(char ch)
{
    return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

// What any converter has to do at least: one read, one pass over the text, one write.
void Floor(const std::string& hexPath, const std::string& binPath)
{
    std::string text(fs::file_size(hexPath), '\0');
    std::FILE* in = std::fopen(hexPath.c_str(), "rb");
    if (!in || std::fread(text.data(), 1, text.size(), in) != text.size())
        std::exit(1);
    std::fclose(in);
    std::vector<unsigned char> image(131072, 0xFF);
    std::size_t base = 0;
    std::size_t at = 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned>(Digit(text[i]) << 4 | Digit(text[i + 1])); };
    while (at + 11 <= text.size()) {
        const unsigned count = byte(at + 1);
        const std::size_t address = base + (byte(at + 3) << 8 | byte(at + 5));
        const unsigned type = byte(at + 7);
        if (count == 0)
            break;
        if (type == 2) {
            base = static_cast<std::size_t>(byte(at + 9) << 8 | byte(at + 11)) << 4;
        } else {
            if (address + count > image.size())
                image.resize(address + count, 0xFF);
            for (unsigned i = 0; i < count; ++i)
                image[address + i] = static_cast<unsigned char>(byte(at + 9 + 2 * i));
        }
        at = text.find(':', at + 11 + 2 * count);
        if (at == std::string::npos)
            break;
    }
    std::FILE* out = std::fopen(binPath.c_str(), "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0)
        std::exit(1);
}

void Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
}

// The median of repeats timed runs, in milliseconds.
double Time(int repeats, const std::function<void()>& run)
{
    const std::vector<double> ms = TimedRuns(repeats, run);
    return ms[ms.size() / 2];
}


}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path dir = BenchFolder(argc, argv, "hexconv-bench");
    if (dir.empty())
        return 1;

    CountingPrompts prompts;
    AfxSetPrompts(&prompts);

    struct Row {
        const char* name;
        double ms[2];
    };
    std::vector<Row> rows = {{"Convert (libTrovix)", {}}, {"objcopy -I ihex -O binary", {}},
                             {"srec_cat -fill 0xFF", {}}, {"read-parse-write floor", {}},
                             {"process start (true)", {}}};
    const std::size_t sizes[2] = {131072, 1048576};
    const char* labels[2] = {"128 KiB", "1 MiB"};
    bool same = true;

    for (int s = 0; s < 2; ++s) {
        std::vector<unsigned char> image;
        const std::string hex = (dir / ("image" + std::to_string(s) + ".hex")).string();
        {
            std::ofstream out(hex, std::ios::binary | std::ios::trunc);
            const std::string text = FullHex(image = RandomImage(sizes[s], 12345));
            out << text;
            std::printf("%s image: %zu bytes of HEX\n", labels[s], text.size());
        }
        const std::string stem = hex.substr(0, hex.size() - 3);
        const std::string objcopyOut = stem + "objcopy.bin";
        const std::string srecOut = stem + "srec.bin";
        const std::string floorOut = stem + "floor.bin";
        const std::string size = std::to_string(sizes[s]);

        rows[0].ms[s] = Time(repeats, [&] { Convert(CString(hex)); });
        rows[1].ms[s] = Time(repeats, [&] { Spawn({"objcopy", "-I", "ihex", "-O", "binary", hex, objcopyOut}); });
        rows[2].ms[s] = Time(repeats, [&] {
            Spawn({"srec_cat", hex, "-Intel", "-fill", "0xFF", "0", size, "-o", srecOut, "-binary"});
        });
        rows[3].ms[s] = Time(repeats, [&] { Floor(hex, floorOut); });
        rows[4].ms[s] = Time(repeats, [&] { Spawn({"true"}); });

        const std::string expected(image.begin(), image.end());
        for (const std::string& out : {stem + "bin", objcopyOut, srecOut, floorOut}) {
            if (ReadAll(out) != expected) {
                std::fprintf(stderr, "%s differs from the image\n", out.c_str());
                same = false;
            }
        }
    }

    std::printf("\nmedian of %d runs, milliseconds (ratio to Convert)\n", repeats);
    std::printf("%-28s %16s %16s\n", "", labels[0], labels[1]);
    for (const Row& row : rows) {
        std::printf("%-28s", row.name);
        for (int s = 0; s < 2; ++s)
            std::printf(" %8.2f (%5.2fx)", row.ms[s], row.ms[s] / rows[0].ms[s]);
        std::printf("\n");
    }
    std::printf("\noutputs %s; message boxes: %d\n", same ? "identical" : "DIFFER", prompts.boxes);
    if (argc <= 2)
        fs::remove_all(dir);
    return same && prompts.boxes == 0 ? 0 : 1;
}
