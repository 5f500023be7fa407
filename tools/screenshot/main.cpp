// kovra-screenshot: runs kovra's main window exactly as the program does and saves a picture of
// it after a few seconds, for headless machines where no screen can be looked at.
//   kovra-screenshot OUT.png [SECONDS]
//   kovra-screenshot --open-dialog OUT.png [FOLDER]
// The second form clicks "Открыть" and saves a picture of the file dialog it brings up, showing
// FOLDER; then it cancels the dialog and answers the message boxes that follow.
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "platform/qt/AfxWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Saves the file dialog once its folder has had time to load, then cancels it; any message box
// that comes up meanwhile is answered.
void ShootFileDialog(const QString& out, const QString& folder, bool& saved)
{
    auto* poll = new QTimer(qApp);
    auto ticksWithDialog = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=, &saved] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if ((*ticksWithDialog)++ == 0)
                dialog->setDirectory(folder);
            else if (*ticksWithDialog > 10) {
                saved = dialog->grab().save(out);
                dialog->reject();
                *ticksWithDialog = 0;
            }
        }
    });
    poll->start(100);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool openDialog = argc > 1 && std::strcmp(argv[1], "--open-dialog") == 0;
    const int first = openDialog ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s OUT.png [SECONDS]\n       %s --open-dialog OUT.png [FOLDER]\n", argv[0], argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[first]);
    const int seconds = !openDialog && argc > 2 ? std::atoi(argv[2]) : 3;
    QApplication application(argc, argv);

    CManagerDlg dlg;
    theApp.m_pMainWnd = &dlg;
    bool saved = false;
    if (openDialog) {
        ShootFileDialog(out, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::currentPath(), saved);
        QTimer::singleShot(500, [&] {
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, BN_CLICKED), 0);
            dlg.EndDialog(IDCANCEL);
        });
    } else {
        QTimer::singleShot(seconds * 1000, [&] {
            if (dlg.m_hWnd && dlg.m_hWnd->widget)
                saved = dlg.m_hWnd->widget->grab().save(out);
            dlg.EndDialog(IDCANCEL);
        });
    }
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", argv[first]);
        return 1;
    }
    std::printf("%s\n", argv[first]);
    return 0;
}
