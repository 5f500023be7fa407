// The progress window: its percentage, the owner it holds disabled, the keys and buttons that
// close nothing, the range it keeps, and the messages it lets through on each new position.
#include "app/ManagerApp.h"
#include "app/ProgressDlg.h"
#include "platform/afx/Resources.h"
#include "platform/qt/AfxWindow.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// A stand-in for the main window: any dialog will do as the owner; this one counts its ticks.
class OwnerDlg : public CDialog {
public:
    // Returns this class's own map, which chains to CDialog's. WM_TIMER therefore reaches OnTick,
    // and every other message falls through to the base handlers.
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        static const AFX_MSGMAP_ENTRY entries[] = {ON_WM_TIMER(&OwnerDlg::OnTick)};
        static const AFX_MSGMAP map{CDialog::GetThisMessageMap(), entries};
        return &map;
    }
    // Counts each WM_TIMER dispatched, whatever its id. The SetBarPos test reads this count to
    // learn whether a tick that fell due was delivered.
    void OnTick(UINT_PTR) { ++ticks; }
    int ticks = 0;
};

// Records, at WM_DESTROY, whether the owner had its input back while the window still existed.
class WatchedProgressDlg : public CProgressDlg {
public:
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        static const AFX_MSGMAP_ENTRY entries[] = {ON_WM_DESTROY(&WatchedProgressDlg::OnDestroyed)};
        static const AFX_MSGMAP map{CProgressDlg::GetThisMessageMap(), entries};
        return &map;
    }
    void OnDestroyed()
    {
        // Read while the window still has its handle and is visible. It is true only if the owner
        // was enabled again before the destroy went through.
        destroyedWhileOwnerEnabled = m_pParentWnd && m_pParentWnd->IsWindowEnabled() && m_hWnd && IsWindowVisible();
        ++destroyed;
    }
    bool destroyedWhileOwnerEnabled = false;
    int destroyed = 0;
};

// The percentage control with its WM_SETTEXT messages counted.
class CountedStatic : public CStatic {
public:
    // Counts WM_SETTEXT and then hands every message on to CStatic. The label still changes, and
    // the count equals the number of texts set.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETTEXT)
            ++sets;
        return CStatic::WindowProc(message, wParam, lParam);
    }
    int sets = 0;
};

class ProgressDlgTest : public testing::Test {
protected:
    // The owner is built from the about box template, and each test creates its progress window on
    // it.
    void SetUp() override { ASSERT_TRUE(owner.Create(IDD_ABOUTBOX)); }

    void TearDown() override
    {
        // The progress window goes first, while its owner still exists, so it can give the owner
        // its input back.
        progress.reset();
        // One test points the main window at owner, a fixture member, so the pointer is cleared
        // before owner is destroyed.
        theApp.m_pMainWnd = nullptr;
        if (owner.m_hWnd)
            owner.DestroyWindow();
        // Runs the deletions deferred during the test, so no widget lingers into the next one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A progress window on owner, range lower..upper.
    CProgressDlg& Up(int lower = 0, int upper = 100)
    {
        // Replacing progress deletes any earlier object, and deleting it gives that object's owner
        // back.
        progress = std::make_unique<CProgressDlg>();
        EXPECT_TRUE(progress->Create(&owner));
        // The range is set after Create, so it reaches the bar that now exists.
        progress->SetBarRange(lower, upper);
        return *progress;
    }

    // Reads the text through GetWindowText and also from the QLabel itself, and fails if the two
    // differ. A text that reached one but not the other is caught.
    static QString PercentText(CProgressDlg& dlg)
    {
        CString text;
        dlg.GetDlgItem(IDC_PERCENT)->GetWindowText(text);
        const QString shown = static_cast<QLabel*>(dlg.GetDlgItem(IDC_PERCENT)->m_hWnd->widget.data())->text();
        EXPECT_EQ(shown, QString::fromStdString(text.str())) << "the control's text is what the label shows";
        return shown;
    }
    static QProgressBar* Bar(CProgressDlg& dlg)
    {
        return static_cast<QProgressBar*>(dlg.GetDlgItem(IDC_PROGRESS)->m_hWnd->widget.data());
    }
    // Null when no window exists, so it can be called before creation or after destruction.
    static QWidget* Widget(CWnd& wnd) { return wnd.m_hWnd ? wnd.m_hWnd->widget.data() : nullptr; }

    OwnerDlg owner;
    std::unique_ptr<CProgressDlg> progress;
};

struct PercentCase {
    int lower;
    int upper;
    int pos;
    int percent;
};

// gtest calls this through argument-dependent lookup to show a case in failure messages, for
// example "3 in 0..239".
void PrintTo(const PercentCase& c, std::ostream* os)
{
    *os << c.pos << " in " << c.lower << ".." << c.upper;
}

const PercentCase kPercentCases[] = {
    {0, 239, 0, 0},
    {0, 239, 1, 0},
    {0, 239, 2, 0},
    {0, 239, 3, 1},
    {0, 239, 120, 50},
    {0, 239, 237, 99},
    {0, 239, 238, 99},
    {0, 239, 239, 100},
    {0, 100, 0, 0},
    {0, 100, 100, 100},
    {0, 100, 150, 50},
    {0, 100, 200, 0},
    {0, 100, -5, -5},
    {0, 100, 99, 99},
    {10, 20, 15, 50},
    // Equal bounds would divide by zero; they show the top.
    {7, 7, 7, 100},
    {7, 7, 3, 100},
};

// Each table row runs twice: once against the plain function and once through a window with that
// range.
class PercentTest : public ProgressDlgTest, public testing::WithParamInterface<PercentCase> {};

}  // namespace

TEST_P(PercentTest, PlainFunction)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(ProgressPercent(c.pos, c.lower, c.upper), c.percent);
}

TEST_P(PercentTest, ShownByTheWindowWithoutASpace)
{
    const PercentCase& c = GetParam();
    CProgressDlg& dlg = Up(c.lower, c.upper);
    dlg.SetBarPos(c.pos);
    // The window writes the number followed directly by '%', for example "50%", not in the
    // template's spaced form.
    EXPECT_EQ(PercentText(dlg), QString::number(c.percent) + "%");
}

INSTANTIATE_TEST_SUITE_P(app, PercentTest, testing::ValuesIn(kPercentCases));

TEST_F(ProgressDlgTest, ComesUpFromItsTemplateWithAnEmptyTitle)
{
    CProgressDlg& dlg = Up();
    QWidget* window = Widget(dlg);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible()) << "the template says visible";
    EXPECT_EQ(window->windowTitle(), "") << "string 104 does not exist";
    EXPECT_EQ(PercentText(dlg), " 0 %") << "untouched until the first position";
    auto* cancel = static_cast<QAbstractButton*>(Widget(*dlg.GetDlgItem(IDCANCEL)));
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(window->focusWidget(), cancel) << "focus starts on Cancel";
    // With no step given, m_step is 10.
    EXPECT_EQ(dlg.m_step, 10);
    EXPECT_EQ(dlg.m_hWnd->Child(IDC_PROGRESS)->step, 10) << "the step reaches the bar";
}

TEST_F(ProgressDlgTest, TitleComesFromTheConstructorsString)
{
    // A string id passed to the constructor becomes the window's title once Create runs.
    progress = std::make_unique<CProgressDlg>(IDS_ABOUTBOX);
    ASSERT_TRUE(progress->Create(&owner));
    EXPECT_EQ(Widget(*progress)->windowTitle(), QString::fromUtf8(AfxFindString(IDS_ABOUTBOX)));
}

TEST_F(ProgressDlgTest, PercentTextIsSetOnlyWhenItChanges)
{
    CProgressDlg& dlg = Up(0, 239);
    CountedStatic percent;
    // From here the percentage control's messages pass through percent, so every text the window
    // sets is counted.
    ASSERT_TRUE(percent.SubclassDlgItem(IDC_PERCENT, &dlg));

    dlg.SetBarPos(0);
    EXPECT_EQ(PercentText(dlg), "0%") << "the first position replaces the template's text";
    EXPECT_EQ(percent.sets, 1);
    dlg.SetBarPos(0);
    // 0 and 2 both give 0% (200/239 rounds down to 0), so neither sets new text. 3 gives 1%, which
    // is the second set.
    dlg.SetBarPos(2);
    EXPECT_EQ(percent.sets, 1) << "0% again: no new text";
    dlg.SetBarPos(3);
    EXPECT_EQ(PercentText(dlg), "1%");
    EXPECT_EQ(percent.sets, 2);
}

TEST_F(ProgressDlgTest, SetBarPosMovesTheBarAndReturnsThePreviousPosition)
{
    CProgressDlg& dlg = Up(0, 239);
    EXPECT_EQ(Bar(dlg)->maximum(), 239);
    // A new window starts at the lower bound, 0, so the first call returns 0 and the next returns
    // 5.
    EXPECT_EQ(dlg.SetBarPos(5), 0);
    EXPECT_EQ(dlg.SetBarPos(120), 5);
    EXPECT_EQ(Bar(dlg)->value(), 120);
}

TEST_F(ProgressDlgTest, CreateDisablesTheOwnerAndDestroyGivesItBackBeforeTheWindowGoes)
{
    auto watched = std::make_unique<WatchedProgressDlg>();
    ASSERT_TRUE(owner.IsWindowEnabled());
    ASSERT_TRUE(watched->Create(&owner));
    EXPECT_FALSE(owner.IsWindowEnabled());
    // m_ownerDisabled records that this window did the disabling. DestroyWindow undoes it and then
    // clears the flag.
    EXPECT_TRUE(watched->m_ownerDisabled);

    EXPECT_TRUE(watched->DestroyWindow());
    EXPECT_EQ(watched->destroyed, 1);
    EXPECT_TRUE(watched->destroyedWhileOwnerEnabled);
    EXPECT_EQ(watched->m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(watched->m_ownerDisabled);
}

TEST_F(ProgressDlgTest, WithoutAnOwnerGivenTheMainWindowIsTheOwner)
{
    // With a null owner, Create falls back to the application's main window, here the fixture's
    // owner.
    theApp.m_pMainWnd = &owner;
    progress = std::make_unique<CProgressDlg>();
    ASSERT_TRUE(progress->Create(nullptr));
    EXPECT_FALSE(owner.IsWindowEnabled());
    progress->DestroyWindow();
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(ProgressDlgTest, AnOwnerDisabledBeforeCreateStaysDisabled)
{
    owner.EnableWindow(FALSE);
    CProgressDlg& dlg = Up();
    // The owner was already disabled, so the window records that it did not disable it. Destroying
    // the window then leaves the owner as it was found.
    EXPECT_FALSE(dlg.m_ownerDisabled);
    dlg.DestroyWindow();
    EXPECT_FALSE(owner.IsWindowEnabled());
}

TEST_F(ProgressDlgTest, DestroyingTheObjectWithItsWindowUpGivesTheOwnerBack)
{
    Up();
    ASSERT_FALSE(owner.IsWindowEnabled());
    progress.reset();
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(ProgressDlgTest, TheWindowStaysUsableWhileItsOwnerIsDisabled)
{
    CProgressDlg& dlg = Up();
    ASSERT_FALSE(owner.IsWindowEnabled());
    // Only the owner is disabled; the progress window and its Cancel button still take input.
    EXPECT_TRUE(dlg.IsWindowEnabled());
    QWidget* cancel = Widget(*dlg.GetDlgItem(IDCANCEL));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(cancel->isVisible());
}

TEST_F(ProgressDlgTest, RangeIsKeptForTheNextWindow)
{
    // The same object is created again after DestroyWindow. The range stays with the object; the
    // position does not.
    CProgressDlg& dlg = Up(0, 239);
    dlg.SetBarPos(200);
    dlg.DestroyWindow();
    EXPECT_TRUE(owner.IsWindowEnabled());

    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_EQ(Bar(dlg)->minimum(), 0);
    EXPECT_EQ(Bar(dlg)->maximum(), 239);
    EXPECT_EQ(Bar(dlg)->value(), 0) << "a new window starts at the lower bound";
    dlg.SetBarPos(120);
    EXPECT_EQ(PercentText(dlg), "50%");
    dlg.DestroyWindow();

    // Bounds set while no window exists are handed to the next one.
    dlg.SetBarRange(10, 20);
    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_EQ(Bar(dlg)->minimum(), 10);
    EXPECT_EQ(Bar(dlg)->maximum(), 20);
    EXPECT_EQ(Bar(dlg)->value(), 10);
}

namespace {

struct CloseAttempt {
    const char* name;
    std::function<void(CProgressDlg&)> act;
    // Whether the attempt should set m_cancelRequested. In every case the window is expected to
    // stay open.
    bool cancelRequested;
};

void PrintTo(const CloseAttempt& c, std::ostream* os)
{
    *os << c.name;
}

// Sends a press and then its release straight to target, so no event loop has to run.
void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QWidget* CancelButton(CProgressDlg& dlg)
{
    return dlg.GetDlgItem(IDCANCEL)->m_hWnd->widget;
}

// Each way a user or the system might close the window. Only the OK command is expected to leave
// the cancel flag unset.
const CloseAttempt kCloseAttempts[] = {
    {"CancelButton", [](CProgressDlg& dlg) { static_cast<QAbstractButton*>(CancelButton(dlg))->click(); }, true},
    // Keys go where the focus is, the Cancel button, and on to the dialog from there.
    {"Escape", [](CProgressDlg& dlg) { Key(CancelButton(dlg), Qt::Key_Escape); }, true},
    {"Enter", [](CProgressDlg& dlg) { Key(CancelButton(dlg), Qt::Key_Return); }, true},
    {"CloseBox", [](CProgressDlg& dlg) { dlg.m_hWnd->widget->close(); }, true},
    {"SystemMenuClose", [](CProgressDlg& dlg) { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
    {"OkCommand", [](CProgressDlg& dlg) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, false},
};

class CloseAttemptTest : public ProgressDlgTest, public testing::WithParamInterface<CloseAttempt> {};

}  // namespace

TEST_P(CloseAttemptTest, LeavesTheWindowOpen)
{
    CProgressDlg& dlg = Up();
    ASSERT_FALSE(owner.IsWindowEnabled());
    GetParam().act(dlg);
    // Lets anything the action posted run before the window and the owner are checked.
    QApplication::processEvents();
    EXPECT_NE(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_cancelRequested, GetParam().cancelRequested ? TRUE : FALSE);
}

// Each instance is named after its case, for example .../Escape, instead of a number.
INSTANTIATE_TEST_SUITE_P(app, CloseAttemptTest, testing::ValuesIn(kCloseAttempts),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ProgressDlgTest, CancelRequestOutlivesItsWindow)
{
    CProgressDlg& dlg = Up();
    // The Cancel command sets the flag. DestroyWindow and a new Create leave it set, so code that
    // polls it after the window is gone still sees the request.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    dlg.DestroyWindow();
    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_TRUE(dlg.m_cancelRequested);
}

TEST_F(ProgressDlgTest, SetBarPosFirstDispatchesWhatIsWaiting)
{
    CProgressDlg& dlg = Up(0, 239);
    dlg.SetBarPos(10);

    // A posted call sees the bar and the text as they were: the new position comes after it.
    int seenPos = -1;
    QString seenText;
    QObject context;  // the call dies with the test, run or not
    // The lambda is posted with no delay. No event loop runs in this test, so it runs only when
    // something dispatches pending events.
    QTimer::singleShot(0, &context, [&] {
        seenPos = Bar(dlg)->value();
        seenText = PercentText(dlg);
    });
    // A tick of the owner's timer that fell due meanwhile runs inside it too.
    owner.SetTimer(7, 20, nullptr);
    // The 120 ms wait is several 20 ms periods, so at least one tick is due. None has been
    // delivered yet because nothing has processed events.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_EQ(owner.ticks, 0);

    // This call first dispatches the posted lambda and the due tick, and only then moves the bar.
    // The lambda therefore sees 10 and 4% (1000/239 = 4.18).
    dlg.SetBarPos(120);
    owner.KillTimer(7);
    EXPECT_EQ(seenPos, 10);
    EXPECT_EQ(seenText, "4%");
    EXPECT_GE(owner.ticks, 1);
    EXPECT_EQ(Bar(dlg)->value(), 120);
    // 120 of 239 is 12000/239 = 50.2, shown as 50%.
    EXPECT_EQ(PercentText(dlg), "50%");
}
