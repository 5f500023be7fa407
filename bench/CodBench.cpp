// "Открыть" end to end on full images of 128 KiB, 1 MiB and 16 MiB: from the click on the main
// window's button to the COD image closed, through the real handler, with the file dialog
// answering at once. Inputs: HEX sources whose 16-byte data records fill every address (type-02
// segments up to 1 MiB, type-04 upper addresses beyond). Alongside, in the same rounds, the
// library's Convert on its own, so the share of the encoding shows. Prints rows for bench/run.sh.
//
// Usage: cod_bench [rounds] [work folder]   (defaults: 11, a fresh folder under /tmp)
#include "BenchSupport.h"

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

// A full image whose last byte is not 0xFF, so that the COD image carries all of it.
std::string MakeCodSource(std::vector<unsigned char>& image, std::size_t size)
{
    image = RandomImage(size, 6120);
    image.back() = 0x00;
    return BenchHex(image);
}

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
    const fs::path dir = BenchFolder(argc, argv, "cod-bench");
    if (dir.empty())
        return 1;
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

    CManagerDlg dlg;
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create(IDD_MANAGER_DIALOG))
        return 1;
    dlg.KillTimer(1);
    prompts.boxes = 0;  // what the window said while coming up is not part of the run

    bool same = true;
    for (const BenchSize& size : kBenchSizes) {
        std::vector<unsigned char> image;
        prompts.source = (dir / (std::string(size.label) + ".hex")).string();
        {
            std::ofstream out(prompts.source, std::ios::binary | std::ios::trunc);
            const std::string text = MakeCodSource(image, size.bytes);
            out << text;
            std::fprintf(stderr, "%s image: %zu bytes of HEX\n", size.label, text.size());
        }
        std::vector<double> click;
        std::vector<double> convert;
        for (int round = 0; round < rounds; ++round) {
            click.push_back(TimeOnce([&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, BN_CLICKED), 0); }));
            convert.push_back(TimeOnce([&] { Convert(CString(prompts.source)); }));
        }
        if (!CodMatches(ReadAll((dir / (std::string(size.label) + ".cod")).string()), image)) {
            std::fprintf(stderr, "the COD image of %s DIFFERS\n", size.label);
            same = false;
        }
        PrintRow("in-process", "Открыть end to end", size.label, click,
                 "click on ID_FILE_OPEN to the COD image closed, in the window's process");
        PrintRow("in-process", "Convert beside Открыть", size.label, convert,
                 "Convert(SOURCE) in the window's process");
        PrintRatio(size.label, "Открыть end to end", click, "Convert beside Открыть", convert);
    }
    std::fprintf(stderr, "message boxes: %d\n", prompts.boxes);

    dlg.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    close(master);
    if (argc <= 2)
        fs::remove_all(dir);
    return same && prompts.boxes == 0 ? 0 : 1;
}
