// The platform's own open-file dialog, run offscreen: the filter names show as written, and the
// files listed are those the chosen filter's patterns match.
#include "ScratchDir.h"

#include "platform/afx/Prompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

// Lets the event loop run until done() holds, or about ms have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs action on the file dialog once it is up and modal, and closes the dialog afterwards should
// action have left it open (a failed check, say), so that a failure never leaves the test waiting.
void WhenDialogIsUp(std::function<void(QFileDialog*)> action)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

Names Listed(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QListView*>("listView");
    Names names;
    if (!view || !view->model())
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.insert(view->model()->index(row, 0, root).data().toString().toStdString());
    return names;
}

struct DialogCase {
    const char* name;
    const char* filter;
    std::vector<std::string> shownNames;
    std::vector<Names> listedPerFilter;  // the folder "sub" is always listed
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlatformFileDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PlatformFileDialog, ShowsTheNamesAsWrittenAndListsWhatThePatternsMatch)
{
    const DialogCase& c = GetParam();
    ScratchDir dir;
    for (const char* file : {"main.hex", "OLD.HEX", "noext", "fw.a", "6120a.COD", "x.cod"})
        WriteWholeFile(dir / file, "x");
    std::filesystem::create_directory(dir / "sub");

    std::vector<std::string> shown;
    std::vector<Names> listed;
    WhenDialogIsUp([&](QFileDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i)
            shown.push_back(types->itemText(i).toStdString());
        dialog->setDirectory(QString::fromStdString(dir.Path().string()));
        for (std::size_t i = 0; i < c.listedPerFilter.size(); ++i) {
            if (i > 0) {
                // As the user picks the next filter: the key moves the selection and says so.
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(types, &down);
            }
            WaitFor([&] { return Listed(dialog) == c.listedPerFilter[i]; });
            listed.push_back(Listed(dialog));
        }
        // As the user clicks a name in the list, then "Open".
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() == "noext")
                view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        }
        static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its Open button does
    });

    CString path = "not touched";
    const BOOL chosen = AfxGetPrompts().OpenFile(c.filter, OFN_HIDEREADONLY, path);
    EXPECT_EQ(shown, c.shownNames);
    EXPECT_EQ(listed, c.listedPerFilter);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path.str(), dir / "noext");
}

const Names kEverything = {"main.hex", "OLD.HEX", "noext", "fw.a", "6120a.COD", "x.cod", "sub"};

INSTANTIATE_TEST_SUITE_P(Filters, PlatformFileDialog,
                         ::testing::Values(DialogCase{"HexSource",
                                                      "Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|",
                                                      {"Sourse Files (*.hex)", "All files (*.*)"},
                                                      {{"main.hex", "OLD.HEX", "sub"}, kEverything}},
                                           DialogCase{"CodImage",
                                                      "Код V6120(6120*.cod)|6120*.cod|All files (*.*)|*.*|",
                                                      {"Код V6120(6120*.cod)", "All files (*.*)"},
                                                      {{"6120a.COD", "sub"}, kEverything}}),
                         [](const ::testing::TestParamInfo<DialogCase>& p) { return p.param.name; });

TEST(PlatformFileDialogCancel, GivesAnEmptyPath)
{
    WhenDialogIsUp([](QFileDialog* dialog) { dialog->reject(); });
    CString path = "not touched";
    EXPECT_FALSE(AfxGetPrompts().OpenFile("Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|", OFN_HIDEREADONLY, path));
    EXPECT_EQ(path.str(), "");
}

}  // namespace
