// "Открыть" end to end on a full 1 MiB image: from the click on the main window's button to the
// COD image closed, through the real handler, with the file dialog answering at once. Input: a
// HEX source whose 16-byte data records fill every address under type-02 segments 0000..F000.
// Alongside, the library's Convert on its own, so the share of the encoding shows.
//
// Usage: cod_bench [repeats] [work folder]   (defaults: 7, a fresh folder under /tmp)
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"
#include "res/resource.h"

#include <QApplication>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kImageSize = 1 << 20;

// The dialog returns the source at once; a message box is a failure of the run.
class BenchPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString&, UINT) override
    {
        std::fprintf(stderr, "message box: %s\n", static_cast<LPCTSTR>(text));
        ++boxes;
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path = source.c_str();
        return TRUE;
    }
    std::string source;
    int boxes = 0;
};

void Record(std::string& out, unsigned count, unsigned address, unsigned type, const unsigned char* data)
{
    static const char digits[] = "0123456789ABCDEF";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        out += digits[(byte >> 4) & 0xF];
        out += digits[byte & 0xF];
        sum += byte;
    };
    out += ':';
    put(count);
    put(address >> 8);
    put(address & 0xFF);
    put(type);
    for (unsigned i = 0; i < count; ++i)
        put(data[i]);
    put((0x100 - (sum & 0xFF)) & 0xFF);
    out += "\r\n";
}

std::string MakeHex(std::vector<unsigned char>& image)
{
    image.resize(kImageSize);
    std::uint32_t state = 6120;
    for (unsigned char& byte : image) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    image.back() = 0x00;  // so that the COD image carries all of it
    std::string text;
    for (unsigned segment = 0; segment < kImageSize / 0x10000; ++segment) {
        const unsigned char value[2] = {static_cast<unsigned char>(segment << 4), 0};
        Record(text, 2, 0, 2, value);
        for (unsigned address = 0; address < 0x10000; address += 16)
            Record(text, 16, address, 0, image.data() + segment * 0x10000 + address);
    }
    Record(text, 0, 0, 1, nullptr);
    return text;
}

std::vector<double> Times(int repeats, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    fs::path dir;
    if (argc > 2) {
        dir = argv[2];
        fs::create_directories(dir);
    } else {
        std::string pattern = "/tmp/cod-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return 1;
        dir = pattern;
    }
    // A profile of the run's own, its ports pointing at a pseudo-terminal nobody answers on: the
    // poll timer is stopped, so the window never talks to it.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return 1;

    QApplication application(argc, argv);
    for (const char* key : {"Com1", "Com2", "Com3", "Com4"})
        theApp.WriteProfileString("PORTS", key, ptsname(master));
    BenchPrompts prompts;
    AfxSetPrompts(&prompts);

    std::vector<unsigned char> image;
    prompts.source = (dir / "image.hex").string();
    {
        std::ofstream out(prompts.source, std::ios::binary | std::ios::trunc);
        const std::string text = MakeHex(image);
        out << text;
        std::printf("1 MiB image: %zu bytes of HEX\n", text.size());
    }

    CManagerDlg dlg;
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create(IDD_MANAGER_DIALOG))
        return 1;
    dlg.KillTimer(1);
    prompts.boxes = 0;  // what the window said while coming up is not part of the run

    const std::vector<double> click = Times(repeats, [&] {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, BN_CLICKED), 0);
    });
    const bool same = CodMatches(ReadAll((dir / "image.cod").string()), image);
    const std::vector<double> convert = Times(repeats, [&] { Convert(CString(prompts.source)); });

    std::printf("\n%d runs, milliseconds           min   median      max\n", repeats);
    std::printf("click to COD closed      %8.1f %8.1f %8.1f\n", click.front(), click[click.size() / 2], click.back());
    std::printf("  Convert alone          %8.1f %8.1f %8.1f\n", convert.front(), convert[convert.size() / 2],
                convert.back());
    std::printf("\nCOD image %s; message boxes: %d\n", same ? "decodes to the image" : "DIFFERS", prompts.boxes);

    dlg.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    close(master);
    if (argc <= 2)
        fs::remove_all(dir);
    return same && prompts.boxes == 0 ? 0 : 1;
}
