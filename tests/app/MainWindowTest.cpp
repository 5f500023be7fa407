// The main window as it comes up: controls from the template, its start state, the system menu.
#include "MainWindowFixture.h"

#include "app/IconLayout.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Resources.h"
#include "platform/qt/DialogUnits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include <algorithm>
#include <set>

namespace {

// Controls whose text the window fills from its data members. They start empty instead of showing
// the template's text, so they are skipped in the template comparison and checked empty in the
// start state.
const std::set<UINT> kBoundTexts = {IDC_VERSION, IDC_VOLTAGE, IDC_INFO, IDC_T1, IDC_T2, IDC_T3, IDC_T4};

// Reads the caption by widget kind: label text, then group box title, then button text (check
// boxes included). Any other widget, such as a combo or progress bar, yields an empty string.
QString ShownText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return {};
}

}  // namespace

// Pairs the window's children, in creation order, with the template's items one by one, so the
// children must be made in template order. Every rectangle is converted from dialog units with the
// window's own font.
TEST_F(MainWindowTest, ControlsStandWhereTheTemplatePutsThem)
{
    Open();
    const AfxDialogTemplate* tmpl = AfxFindDialog(IDD_MANAGER_DIALOG);
    ASSERT_NE(tmpl, nullptr);
    const DialogUnits units(Window()->font());
    EXPECT_EQ(Window()->size(), units.ToPixels(0, 0, tmpl->cx, tmpl->cy).size());
    EXPECT_EQ(Window()->windowTitle(), "QK6120 Manager");

    std::size_t index = 0;
    // The index advances before the trace, so traces count controls from 1.
    for (const auto& child : m_dlg->m_hWnd->children) {
        const AfxDialogItem& item = tmpl->items[index++];
        SCOPED_TRACE(testing::Message() << "control " << index << " (" << item.text << ")");
        QWidget* w = child->widget;
        const QRect expected = units.ToPixels(item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(w->pos(), expected.topLeft());
        // Combo boxes and check boxes keep a size of their own, so only their position is
        // compared.
        if (child->kind != AfxKind::ComboBox && child->kind != AfxKind::CheckBox) {
            EXPECT_EQ(w->size(), expected.size());
        }
        EXPECT_EQ(w->isVisible(), (item.style & WS_VISIBLE) != 0);
        if (child->kind == AfxKind::CheckBox) {
            const int box = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
            // A check box narrower than the style's indicator would cut the box off.
            EXPECT_GE(w->width(), box) << "the whole box shows";
        }
        // Combos, progress bars, date pickers and edits show no caption, so their template text is
        // not compared.
        const bool hasText = child->kind != AfxKind::ComboBox && child->kind != AfxKind::Progress &&
                             child->kind != AfxKind::DateTime && child->kind != AfxKind::Edit;
        if (kBoundTexts.count(item.id)) {
            EXPECT_EQ(ShownText(w), "") << "bound texts start empty";
        } else if (hasText) {
            EXPECT_EQ(ShownText(w), QString::fromUtf8(item.text));
        }
    }
    // Fails when the window made fewer controls than the template lists.
    EXPECT_EQ(index, tmpl->items.size());
}

TEST_F(MainWindowTest, StartsWithEmptyTextsClearFlagsAndHiddenCommands)
{
    CManagerDlg& dlg = Open();
    // Lets queued events run first, so the start state is checked after anything posted while the
    // window came up.
    Pump(100);
    for (UINT id : kBoundTexts)
        EXPECT_EQ(ShownText(Widget(id)), "") << id;
    for (UINT id : {IDC_FLAG1, IDC_FLAG2, IDC_FLAG3, IDC_FLAG4})
        EXPECT_FALSE(static_cast<QCheckBox*>(Widget(id))->isChecked()) << id;
    for (UINT id : {IDC_TEST, IDC_WRITE, IDC_EXIT, IDC_ARCHIVE_TEXT})
        EXPECT_FALSE(Widget(id)->isVisible()) << id;
    EXPECT_TRUE(Widget(ID_HELP)->isVisible()) << "the application handles ID_HELP";
    // Battery bar range 0..1024, with no percentage text drawn on it.
    EXPECT_EQ(static_cast<QProgressBar*>(Widget(IDC_BATTERY))->maximum(), 1024);
    EXPECT_FALSE(static_cast<QProgressBar*>(Widget(IDC_BATTERY))->isTextVisible());
    EXPECT_FALSE(Window()->windowIcon().isNull());
    EXPECT_EQ(dlg.m_strT1, "");
    EXPECT_FALSE(dlg.m_bFlag1);
}

TEST_F(MainWindowTest, UserClickOnFlagLastsUntilTheNextTransfer)
{
    CManagerDlg& dlg = Open();
    auto* flag = static_cast<QCheckBox*>(Widget(IDC_FLAG2));
    flag->click();
    EXPECT_TRUE(flag->isChecked());
    // Copies m_bFlag2, still false, back into the box, so the user's tick is overwritten at the
    // next transfer to the controls.
    dlg.UpdateData(FALSE);
    EXPECT_FALSE(flag->isChecked());
}

TEST_F(MainWindowTest, SystemMenuGetsTheAboutItemAfterASeparator)
{
    CManagerDlg& dlg = Open();
    const auto& items = dlg.GetSystemMenu(FALSE)->Items();
    ASSERT_GE(items.size(), 2u);
    // The About item is appended after the platform's own entries, with a separator just before
    // it. Close stays among the entries.
    EXPECT_EQ(items[items.size() - 2].flags, MF_SEPARATOR);
    EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
    EXPECT_EQ(items.back().text, "&About kovra...");
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const CMenu::Item& i) { return i.id == SC_CLOSE; }));
}

TEST_F(MainWindowTest, EmptyAboutStringAppendsNothing)
{
    static constexpr AfxStringEntry kEmpty[] = {{IDS_ABOUTBOX, ""}};
    static const AfxResourceTable kOverride{"test", {}, kEmpty, {}, {}};
    // Registered after the program's table, this overrides IDS_ABOUTBOX while overrideAbout lives.
    // With the string empty, neither the item nor its separator is appended.
    AfxResourceRegistration overrideAbout(kOverride);
    CManagerDlg& dlg = Open();
    for (const CMenu::Item& item : dlg.GetSystemMenu(FALSE)->Items()) {
        EXPECT_NE(item.id, IDM_ABOUTBOX);
        // Every remaining id must lie below 0x10000.
        EXPECT_LT(item.id, 0xF000u + 0x1000u);
    }
    const auto& items = dlg.GetSystemMenu(FALSE)->Items();
    EXPECT_EQ(items.back().id, SC_CLOSE) << "no separator after the platform's own items";
}

// Which system commands open the About box: the low four bits do not count, 0x0020 is another
// command, and the platform's close ends the window as "Cancel".
TEST_F(MainWindowTest, SystemCommandsOpenTheAboutBoxOrGoToThePlatform)
{
    struct Case {
        UINT id;
        bool opensAbout;
    };
    // 0x001F differs from IDM_ABOUTBOX only in its low four bits, and 0x10010 only above bit 15;
    // both open the box. 0x0020 and SC_MOVE do not.
    for (const Case& c :
         {Case{0x0010, true}, Case{0x001F, true}, Case{0x10010, true}, Case{0x0020, false}, Case{SC_MOVE, false}}) {
        SCOPED_TRACE(c.id);
        CManagerDlg& dlg = Open();
        bool aboutSeen = false;
        // The About box runs modally inside SendMessage, so the check is queued on a timer
        // beforehand. It finds the box by title, checks that the main window is disabled, and
        // closes the box with Escape.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == "About QK6120 manager") {
                    aboutSeen = true;
                    EXPECT_FALSE(Window()->isEnabled()) << "the main window waits for the About box";
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(w, &esc);
                }
            }
        });
        // Returns only after any About box it opened has been closed.
        dlg.SendMessage(WM_SYSCOMMAND, c.id, 0);
        Pump(100);
        EXPECT_EQ(aboutSeen, c.opensAbout);
        EXPECT_TRUE(Window()->isEnabled());
        EXPECT_TRUE(dlg.m_hWnd != nullptr) << "the main window stays";
        // Each case opens a fresh window, so this one is closed before the next.
        Close();
    }
}

TEST_F(MainWindowTest, HelpButtonShowsTheHelpWindowAndClosingReleasesIt)
{
    Open();
    static_cast<QAbstractButton*>(Widget(ID_HELP))->click();
    auto helpWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().endsWith("Help"))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    // A help window with no child widget would be an empty frame.
    EXPECT_TRUE(help->findChild<QWidget*>() != nullptr);
    Close();
    // Gives the help window's teardown time to run before looking for it again.
    Pump(20);
    EXPECT_EQ(helpWindow(), nullptr) << "the help engine is told to quit when the window goes";
}

// Expected origins fit (width - 32 + 1) / 2 truncated toward zero: 33 gives 1, 30 gives -1/2 = 0,
// 28 gives -3/2 = -1, 32 gives 0, 100 gives 69/2 = 34. The rectangle is square, so y matches x.
TEST(IconLayout, CentresTheIconTruncatingTowardsZero)
{
    struct Case {
        LONG width;
        LONG x;
    };
    for (const Case& c : {Case{33, 1}, Case{30, 0}, Case{28, -1}, Case{32, 0}, Case{100, 34}}) {
        const POINT p = IconOrigin(RECT{0, 0, c.width, c.width}, 32, 32);
        EXPECT_EQ(p.x, c.x) << c.width;
        EXPECT_EQ(p.y, c.x) << c.width;
    }
}

namespace {

// A dialog whose map names a control its template does not have.
class MisboundDialog : public CDialog {
public:
    MisboundDialog() : CDialog(IDD_ABOUTBOX) {}
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        // 4321 is not an item of IDD_ABOUTBOX.
        static const AFX_MSGMAP_ENTRY entries[] = {ON_BN_CLICKED(4321, &MisboundDialog::OnMissing)};
        // Chains to CDialog's map as the base, so lookups fall through to it.
        static const AFX_MSGMAP map{CDialog::GetThisMessageMap(), entries};
        return &map;
    }

private:
    void OnMissing() {}
};

}  // namespace

TEST(MessageMapCheck, AControlTheTemplateLacksStopsTheWindowBeingMade)
{
    // The threadsafe style runs the statement in a freshly started copy of the test binary instead
    // of a fork.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Creating the dialog must abort with a message naming control 4321.
    EXPECT_DEATH(
        {
            MisboundDialog dialog;
            dialog.Create(IDD_ABOUTBOX);
        },
        "control 4321");
}

// A right-click on the window's background opens the system menu the framework keeps; choosing
// its About item opens the About box.
TEST_F(MainWindowTest, RightClickOpensTheSystemMenuWithTheAboutItem)
{
    Open();
    QStringList items;
    bool aboutSeen = false;
    // The context menu runs its own loop, so this timer acts inside it. It records the menu's
    // texts, finds About, queues a second timer for the box that choosing About opens, and
    // triggers the item with Return.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* about = nullptr;
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == "&About kovra...")
                about = action;
        }
        ASSERT_NE(about, nullptr);
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == "About QK6120 manager") {
                    aboutSeen = true;
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(w, &esc);
                }
            }
        });
        menu->setActiveAction(about);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    // A point near the top right corner, used as background for the right-click.
    const QPoint background(Window()->width() - 5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, background, Window()->mapToGlobal(background));
    QApplication::sendEvent(Window(), &click);
    Pump(200);
    // The platform's own close entry, shown with its accelerator.
    EXPECT_TRUE(items.contains("&Close\tAlt+F4"));
    EXPECT_TRUE(aboutSeen);
}

TEST(VersionRecords, ProgramAndLibraryCarryTheirOwn)
{
    // Each resource table registers its version record under its own name. The program's record
    // and the library's are looked up separately, so neither hides the other.
    const AfxVersionInfo* program = AfxFindVersion("kovra");
    const AfxVersionInfo* library = AfxFindVersion("Trovix");
    ASSERT_NE(program, nullptr);
    ASSERT_NE(library, nullptr);
    // The program's four version words are expected to be 1.0.0.1.
    EXPECT_EQ(std::vector<WORD>(program->fileVersion, program->fileVersion + 4), (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_STREQ(program->fileVersionText, "1, 0, 0, 1");
    EXPECT_STREQ(program->productName, "kovra Application");
    EXPECT_STREQ(program->originalFilename, "kovra.EXE");
    EXPECT_STREQ(library->fileDescription, "Trovix DLL");
    EXPECT_STREQ(library->productName, "Trovix Dynamic Link Library");
    EXPECT_STREQ(library->originalFilename, "Trovix.DLL");
}
