/*
 * Starts the Qt binding of the framework. It refuses to run without a display before Qt could
 * abort, then builds the QApplication and hands the arguments Qt left to the application object as
 * one command line. Finally it runs InitInstance, the event loop and ExitInstance in that order.
 */
#include "CloseSignals.h"

#include "platform/afx/WinApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset, so DISPLAY set to nothing is treated like no DISPLAY.
    return value && *value;
}

// Qt's default platform plugin aborts the program when it finds no display to connect to.
bool NoDisplay(int argc, char** argv)
{
    // An explicit -platform argument chooses the plugin itself, so the environment is not checked.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "-platform")
            return false;
    return !Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

}  // namespace

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (NoDisplay(argc, argv)) {
        std::fprintf(stderr,
                     "%s: no display: DISPLAY and WAYLAND_DISPLAY are not set (QT_QPA_PLATFORM=offscreen runs "
                     "the window without one)\n",
                     app->m_strAppName.str().c_str());
        return 1;
    }
    QApplication application(argc, argv);
    const AfxCloseOnSignals closeOnSignals;
    QApplication::setApplicationName(QString::fromStdString(app->m_strAppName.str()));
    // What is left once Qt has taken its own options out.
    CString commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += CString(i > 1 ? " " : "") + argv[i];
    app->m_lpCmdLine = commandLine;
    // When InitInstance fails, the event loop never runs and ExitInstance's value becomes the exit
    // code.
    if (!app->InitInstance())
        return app->ExitInstance();
    const int code = QApplication::exec();
    app->ExitInstance();
    return code;
}
