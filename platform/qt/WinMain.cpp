#include "CloseSignals.h"

#include "platform/afx/WinApp.h"

#include <QApplication>

int AfxWinMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    const AfxCloseOnSignals closeOnSignals;
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    QApplication::setApplicationName(QString::fromStdString(app->m_strAppName.str()));
    // What is left once Qt has taken its own options out.
    CString commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += CString(i > 1 ? " " : "") + argv[i];
    app->m_lpCmdLine = commandLine;
    if (!app->InitInstance())
        return app->ExitInstance();
    const int code = QApplication::exec();
    app->ExitInstance();
    return code;
}
