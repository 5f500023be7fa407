// SIGTERM, SIGINT and SIGHUP end the program the way its close box does: the boxes and dialogs
// over the main window close first, then the main window, so that its OnDestroy runs (the profile
// keeps the user's choice) and the program returns from its entry point (the port is released).
// A second such signal while that is under way ends the program at once, as by default.
#pragma once

#include <memory>

class QSocketNotifier;
class QTimer;

class AfxCloseOnSignals {
public:
    AfxCloseOnSignals();   // needs the Qt application
    ~AfxCloseOnSignals();  // the signals' earlier handling comes back
    AfxCloseOnSignals(const AfxCloseOnSignals&) = delete;
    AfxCloseOnSignals& operator=(const AfxCloseOnSignals&) = delete;

private:
    void Closing();
    static void Step();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_steps;
};
