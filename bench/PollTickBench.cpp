// How long one poll tick holds the GUI thread, per phase, through the real main window: against a
// device that answers at once, one paced at 9600 baud 8N2, a silent one, one that trickles its
// version text (255 characters) a byte each 95 ms, and with no port open.
// Each tick is a WM_TIMER sent to the window, timed from the send to the handler's return.
//
// Usage: poll_tick_bench [rotations]   (default 40; the silent device gets a quarter of them)
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "app/StatusPoll.h"
#include "platform/afx/Prompts.h"
#include "res/resource.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class QuietPrompts : public AfxPrompts {
public:
    int MessageBox(const CString&, const CString&, UINT) override { return IDOK; }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path.Empty();
        return FALSE;
    }
};

enum class Device { Responsive, Paced, Silent, Trickling, NoPort };

struct Mode {
    const char* name;
    Device device;
    int rotations;
};

using PhaseTimes = std::array<std::vector<double>, 4>;  // milliseconds, per phase

struct Run {
    PhaseTimes times;
    qk6120::Counters line;  // what the model saw: proof that the ticks really exchanged
    std::string t1;         // what the window shows at the end
};

Run Measure(const Mode& mode)
{
    qk6120::DeviceModel model;
    std::string error;
    if (!model.OpenPty(&error) || !model.Start()) {
        std::fprintf(stderr, "device model: %s\n", error.c_str());
        std::exit(1);
    }
    model.SetPacing(mode.device == Device::Paced);
    if (mode.device == Device::Silent) {
        qk6120::Faults silent;
        silent.silent = true;
        model.SetFaults(silent);
    }
    if (mode.device == Device::Trickling) {
        qk6120::Faults trickle;
        trickle.trickle = std::chrono::milliseconds(95);
        trickle.commands = "V";
        model.SetFaults(trickle);
        model.SetVersion(std::string_view(std::string(255, 'v')));
    }
    // With no port the profile names a device that is not there.
    const std::string port = mode.device == Device::NoPort ? "/nonexistent/qk6120" : model.SlavePath();
    theApp.WriteProfileString("PORTS", "Com2", port.c_str());

    Run run;
    PhaseTimes& times = run.times;
    {
        CManagerDlg dlg;
        theApp.m_pMainWnd = &dlg;
        if (!dlg.Create(IDD_MANAGER_DIALOG)) {
            std::fprintf(stderr, "main window not created\n");
            std::exit(1);
        }
        dlg.KillTimer(1);
        PollTickCounter() = 0;
        for (int tick = 0; tick < 4 * mode.rotations; ++tick) {
            const int phase = PollTickCounter() % 4;
            const auto start = std::chrono::steady_clock::now();
            dlg.SendMessage(WM_TIMER, 1, 0);
            const auto end = std::chrono::steady_clock::now();
            times[static_cast<std::size_t>(phase)].push_back(
                std::chrono::duration<double, std::milli>(end - start).count());
            QApplication::processEvents();
        }
        CString t1;
        dlg.GetDlgItem(IDC_T1)->GetWindowText(t1);
        run.t1 = t1.str();
        dlg.DestroyWindow();
        theApp.m_pMainWnd = nullptr;
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.line = model.GetCounters();
    model.Stop();
    return run;
}

void Report(const Mode& mode, Run& run)
{
    PhaseTimes& times = run.times;
    static const char* const kQueries[4] = {"t readings", "l flags", "b battery", "V version"};
    for (std::size_t phase = 0; phase < 4; ++phase) {
        std::vector<double>& t = times[phase];
        std::sort(t.begin(), t.end());
        const double median = t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
        std::printf("%-11s %u %-11s %5zu %9.2f %9.2f %9.2f\n", mode.name, static_cast<unsigned>(phase), kQueries[phase],
                    t.size(), t.front(), median, t.back());
    }
    std::printf("%-11s   the model took %llu commands and sent %llu bytes; IDC_T1 shows \"%s\"\n", "",
                static_cast<unsigned long long>(run.line.commands), static_cast<unsigned long long>(run.line.bytesSent),
                run.t1.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int rotations = argc > 1 ? std::max(4, std::atoi(argv[1])) : 40;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A profile folder of the benchmark's own, never the user's.
    std::string config = (std::filesystem::temp_directory_path() / "kovra-poll-bench-XXXXXX").string();
    if (!mkdtemp(config.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    QApplication application(argc, argv);
    QuietPrompts prompts;
    AfxPrompts* previous = AfxSetPrompts(&prompts);

    const Mode modes[] = {
        {"responsive", Device::Responsive, rotations},
        {"paced", Device::Paced, rotations},
        {"silent", Device::Silent, std::max(4, rotations / 4)},
        {"trickling", Device::Trickling, std::max(4, rotations / 4)},
        {"no port", Device::NoPort, rotations},
    };
    std::printf("one poll tick (WM_TIMER to the main window), milliseconds; version text of 11 bytes\n");
    std::printf("%-11s %-13s %5s %9s %9s %9s\n", "device", "phase", "ticks", "min", "median", "max");
    for (const Mode& mode : modes) {
        Run run = Measure(mode);
        Report(mode, run);
    }

    AfxSetPrompts(previous);
    std::filesystem::remove_all(config);
    return 0;
}
