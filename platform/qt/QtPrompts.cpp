// Message boxes and the open-file dialog as Qt shows them.
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

#include "AfxWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWindow>


namespace {

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QWidget* ActiveOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        return app->m_pMainWnd->m_hWnd->widget;
    return nullptr;
}

// "Name|pattern|Name|pattern|" as Qt's filter list: each name as it reads, its patterns after it.
QStringList QtFilters(const CString& filter)
{
    const QStringList parts = QString::fromStdString(filter.str()).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        filters << parts[i];
    }
    return filters;
}

class QtPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT type) override
    {
        if (!qApp)
            return AfxTextPrompts().MessageBox(text, caption, type);
        QMessageBox box(IconFor(type), QString::fromStdString(caption.str()), QString::fromStdString(text.str()),
                        (type & MB_TYPEMASK) == MB_OKCANCEL ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        if (QWidget* owner = ActiveOwner()) {
            box.winId();
            if (box.windowHandle() && owner->windowHandle())
                box.windowHandle()->setTransientParent(owner->windowHandle());
        }
        return box.exec() == QMessageBox::Cancel ? IDCANCEL : IDOK;
    }

    BOOL OpenFile(const CString& filter, DWORD, CString& path) override
    {
        path.Empty();
        if (!qApp)
            return FALSE;
        QFileDialog dialog(nullptr, QString(), QString());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(QtFilters(filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return FALSE;
        path = CString(dialog.selectedFiles().first().toStdString());
        return TRUE;
    }
};

QtPrompts qtPrompts;

// The window system's prompts replace the text-only ones as soon as the library loads.
const bool installed = [] {
    AfxSetPlatformPrompts(&qtPrompts);
    return true;
}();

}  // namespace
