// The help engine: one window showing the help text the program's resources carry.
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"

#include "DialogUnits.h"

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>

namespace {

// The QPointer goes null when the window is closed and deleted, so the next request builds a new
// one.
QPointer<QTextBrowser> helpWindow;

void ShowHelp(const CString& appName)
{
    if (!helpWindow) {
        helpWindow = new QTextBrowser;
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setOpenExternalLinks(false);
        helpWindow->setWindowTitle(QString::fromStdString(appName.str()) + " — Help");
        helpWindow->resize(560, 520);
        const char* html = AfxFindHelp();
        // The help text is loaded only when the window is made.
        helpWindow->setHtml(html ? QString::fromUtf8(html) : QString("<p>No help is available.</p>"));
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

}  // namespace

void CWinApp::OnHelp()
{
    WinHelp(0, HELP_CONTEXT);
}

void CWinApp::WinHelp(DWORD, UINT command)
{
    // HELP_QUIT closes the window, if there is one, and shows nothing.
    if (command == HELP_QUIT) {
        if (helpWindow)
            helpWindow->close();
        return;
    }
    // Without a QApplication no window is made.
    if (qApp)
        ShowHelp(m_strAppName);
}
