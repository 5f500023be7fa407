// kovra-screenshot: runs kovra's main window exactly as the program does and saves a picture of
// it after a few seconds, for headless machines where no screen can be looked at.
//   kovra-screenshot OUT.png [SECONDS]
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "platform/qt/AfxWindow.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [SECONDS]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    QApplication application(argc, argv);

    CManagerDlg dlg;
    theApp.m_pMainWnd = &dlg;
    bool saved = false;
    QTimer::singleShot(seconds * 1000, [&] {
        if (dlg.m_hWnd && dlg.m_hWnd->widget)
            saved = dlg.m_hWnd->widget->grab().save(out);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
