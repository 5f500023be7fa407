// Message boxes and the open-file dialog as Qt shows them.
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

#include "AfxWindow.h"
#include "FileFilter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QWindow>

namespace {

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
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

// Lets through the folders and the files that the chosen filter's patterns match. Qt's own
// filtering would take the patterns from the parentheses of the shown name, match them with case
// and read "*.*" as "names with a dot"; here the patterns after each '|' decide, as they did on
// the original platform.
class FilterProxy : public QSortFilterProxyModel {
public:
    void SetPatterns(const QStringList& patterns)
    {
        m_patterns = patterns;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!files || files->isDir(index))
            return true;
        return MatchesFileFilter(files->fileName(index), m_patterns);
    }

private:
    QStringList m_patterns;
};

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
        const QList<FileFilter> filters = ParseFileFilters(QString::fromStdString(filter.str()));
        QStringList names;
        for (const FileFilter& f : filters)
            names << f.name;

        QFileDialog dialog(nullptr, QString(), QString());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* proxy = new FilterProxy;
        dialog.setProxyModel(proxy);  // the dialog takes it as its child
        if (!names.isEmpty())
            dialog.setNameFilters(names);
        // The dialog hands the chosen name's parenthesised patterns to its file model first; they
        // are taken back here, and the proxy filters instead.
        auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        auto use = [files, proxy, &filters](qsizetype index) {
            if (files)
                files->setNameFilters({});
            if (filters.isEmpty())
                proxy->SetPatterns({QStringLiteral("*")});
            else
                proxy->SetPatterns(index >= 0 && index < filters.size() ? filters[index].patterns : QStringList());
        };
        use(0);
        QObject::connect(&dialog, &QFileDialog::filterSelected,
                         [use, &names](const QString& name) { use(names.indexOf(name)); });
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
