// A complete firmware write through the main window's "Запись" handler against the device model
// paced as a 9600-baud 8N2 line, with the poll timer running as in the program. Reports the time
// from the click to the success message, and the line's share as the model saw it, next to the
// line's own limit: (31,217 bytes out + 241 back) x 11 bits / 9600 baud = 36.05 s.
//
// Usage: write_bench [runs]   (default 1; each run takes over half a minute)
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "platform/afx/Prompts.h"
#include "res/resource.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kLineLimitSeconds = (31217.0 + 241.0) * 11.0 / 9600.0;

class BenchPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString&, UINT) override
    {
        message = text.str();
        shownAt = Clock::now();
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path = file.c_str();
        return TRUE;
    }
    std::string file;
    std::string message;
    Clock::time_point shownAt;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const fs::path work = fs::temp_directory_path() / ("kovra-write-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    QApplication app(argc, argv);

    BenchPrompts prompts;
    AfxSetPrompts(&prompts);
    prompts.file = (work / "6120bench.cod").string();
    {
        std::mt19937 random(1);
        std::vector<char> cod(256 + 30720);
        for (char& b : cod)
            b = static_cast<char>(random());
        std::ofstream(prompts.file, std::ios::binary).write(cod.data(), static_cast<std::streamsize>(cod.size()));
    }

    qk6120::DeviceModel model;
    std::string error;
    if (!model.OpenPty(&error) || !model.Start()) {
        std::fprintf(stderr, "device model: %s\n", error.c_str());
        return 1;
    }
    model.SetPacing(true);
    theApp.WriteProfileString("PORTS", "Com2", model.SlavePath().c_str());

    int failures = 0;
    std::printf("full write against the model paced at 9600 baud 8N2; line limit %.2f s\n", kLineLimitSeconds);
    for (int run = 0; run < runs; ++run) {
        CManagerDlg dlg;
        theApp.m_pMainWnd = &dlg;
        if (!dlg.Create(IDD_MANAGER_DIALOG)) {
            std::fprintf(stderr, "main window not created\n");
            return 1;
        }
        // Let the poll run a little first, as it would before a user clicks.
        const auto settle = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < settle)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        model.ClearLog();

        const auto clicked = Clock::now();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WRITE, BN_CLICKED), 0);
        const auto returned = Clock::now();

        // The line's share: from "W" arriving at the device to its reply to the last block.
        const auto log = model.Log();
        Clock::time_point firstW{}, lastReply{};
        int replies = 0;
        bool inWrite = false;
        for (const auto& e : log) {
            if (!inWrite && e.direction == qk6120::Direction::Received && e.byte == 'W') {
                inWrite = true;
                firstW = e.time;
            } else if (inWrite && e.direction == qk6120::Direction::Sent && replies <= 240) {
                ++replies;
                lastReply = e.time;
            }
        }
        const bool ok = prompts.message == "Запись успешно завершена" && replies == 241;
        failures += ok ? 0 : 1;
        std::printf("run %d: click to message %.2f s, handler %.2f s, \"W\" to last reply %.2f s (limit %.2f s)%s\n",
                    run + 1, Seconds(prompts.shownAt - clicked), Seconds(returned - clicked),
                    Seconds(lastReply - firstW), kLineLimitSeconds, ok ? "" : "  FAILED");
        dlg.DestroyWindow();
        theApp.m_pMainWnd = nullptr;
    }
    model.Stop();
    AfxSetPrompts(nullptr);
    fs::remove_all(work);
    return failures ? 1 : 0;
}
