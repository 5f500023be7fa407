// kovra-screenshot: runs kovra's main window exactly as the program does and saves a picture of
// it after a few seconds, for headless machines where no screen can be looked at.
//   kovra-screenshot OUT.png [SECONDS]
// It reads kovra's own profile (kovra.INI in $XDG_CONFIG_HOME), so it shows the port kovra would
// open. A message box the window raises has nobody to answer it here: its text goes to stderr
// and it is answered OK.
#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "platform/afx/Prompts.h"
#include "platform/qt/AfxWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Off screen a window has no frame, and the title (the clock) would be lost: the picture gets a
// plain title bar of its own, with the window's icon and title.
QPixmap WithTitleBar(QWidget* window)
{
    const QPixmap client = window->grab();
    const int bar = window->fontMetrics().height() + 10;
    QPixmap picture(client.width(), client.height() + bar);
    picture.fill(window->palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.fillRect(0, 0, picture.width(), bar, window->palette().color(QPalette::Highlight));
    const int icon = bar - 8;
    painter.drawPixmap(4, 4, window->windowIcon().pixmap(icon, icon));
    painter.setPen(window->palette().color(QPalette::HighlightedText));
    painter.setFont(window->font());
    painter.drawText(QRect(icon + 10, 0, picture.width() - icon - 14, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    painter.drawPixmap(0, bar, client);
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [SECONDS]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    // Named as the program, before anything reads the profile: kovra.INI, not kovra-screenshot.INI.
    theApp.m_strAppName = "kovra";
    QApplication application(argc, argv);
    QApplication::setApplicationName("kovra");
    AfxTextPrompts prompts;
    AfxPrompts* previous = AfxSetPrompts(&prompts);

    bool saved = false;
    {
        CManagerDlg dlg;
        theApp.m_pMainWnd = &dlg;
        QTimer::singleShot(seconds * 1000, [&] {
            if (dlg.m_hWnd && dlg.m_hWnd->widget)
                saved = WithTitleBar(dlg.m_hWnd->widget).save(out);
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
    }
    AfxSetPrompts(previous);
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
