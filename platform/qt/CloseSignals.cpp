// The signal handler only writes a byte into a pipe (all it may safely do); the pipe wakes
// whichever event loop runs, the main window's or a nested one, and the closing is done there.
#include "CloseSignals.h"

#include "AfxWindow.h"
#include "DialogWidget.h"

#include "platform/afx/WinApp.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Each step closes what it can; a main window held disabled (a write under way) is tried again.
constexpr int kStepMs = 20;

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_closing = 0;
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal)
{
    if (g_closing) {
        // Asked again: the user means it. End as the signal does by default.
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    g_closing = 1;
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t put = write(g_pipe[1], &byte, 1);
    errno = saved;
}

QWidget* MainWidget()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    return main && main->m_hWnd ? main->m_hWnd->widget.data() : nullptr;
}

}  // namespace

AfxCloseOnSignals::AfxCloseOnSignals()
{
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_closing = 0;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Closing(); });
    m_steps = std::make_unique<QTimer>();
    m_steps->setInterval(kStepMs);
    QObject::connect(m_steps.get(), &QTimer::timeout, [] { Step(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

AfxCloseOnSignals::~AfxCloseOnSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    m_steps.reset();
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void AfxCloseOnSignals::Closing()
{
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (!m_steps->isActive()) {
        m_steps->start();
        Step();
    }
}

// One round, from the top down: a message box or file dialog closes as by its close box; then our
// own dialogs over the main window (the About box); then the main window, once it is enabled again
// (its modal dialogs ended, no progress window over it).
void AfxCloseOnSignals::Step()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    QWidget* main = MainWidget();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != main && widget->isVisible() && widget->isEnabled() && dynamic_cast<DialogWidget*>(widget))
            widget->close();
    }
    if (main && main->isEnabled())
        main->close();
}
