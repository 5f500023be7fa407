// "kovra --service": the three hidden commands come up where the template puts them, and only
// with the option; everything else stays as the template says.
#include "MainWindowFixture.h"

#include "app/ServiceOption.h"
#include "platform/afx/Resources.h"
#include "platform/qt/DialogUnits.h"

#include <set>

namespace {

const std::set<UINT> kServiceCommands = {IDC_TEST, IDC_WRITE, IDC_EXIT};

}  // namespace

TEST(ServiceOption, FoundOnlyAsAWordOfItsOwn)
{
    const struct {
        const char* commandLine;
        bool service;
    } cases[] = {
        {"", false},
        {"--service", true},
        {"-style fusion --service", true},
        {"  --service  ", true},
        {"--services", false},
        {"-service", false},
        {"--service=1", false},
        {"x--service", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasServiceOption(c.commandLine), c.service) << '"' << c.commandLine << '"';
}

class ServiceModeTest : public MainWindowTest {
protected:
    void OpenWith(BOOL serviceMode)
    {
        m_dlg = std::make_unique<CManagerDlg>();
        m_dlg->m_bServiceMode = serviceMode;
        theApp.m_pMainWnd = m_dlg.get();
        ASSERT_TRUE(m_dlg->Create(IDD_MANAGER_DIALOG));
    }

    // Every control's visibility and place against the template; the service commands are
    // visible exactly when shown is true.
    void ExpectControls(bool serviceShown)
    {
        const AfxDialogTemplate* tmpl = AfxFindDialog(IDD_MANAGER_DIALOG);
        ASSERT_NE(tmpl, nullptr);
        const DialogUnits units(Window()->font());
        for (const AfxDialogItem& item : tmpl->items) {
            if (item.id == IDC_STATIC)
                continue;
            QWidget* w = Widget(item.id);
            ASSERT_NE(w, nullptr) << item.id;
            SCOPED_TRACE(testing::Message() << "control " << item.id << " (" << item.text << ")");
            const bool service = kServiceCommands.count(item.id) != 0;
            EXPECT_EQ(w->isVisible(), service ? serviceShown : (item.style & WS_VISIBLE) != 0);
            EXPECT_EQ(w->pos(), units.ToPixels(item.x, item.y, item.cx, item.cy).topLeft());
        }
    }
};

TEST_F(ServiceModeTest, ShowsTestWriteAndExitAtTheirTemplatePlaces)
{
    OpenWith(TRUE);
    Pump(50);
    ExpectControls(true);
    EXPECT_EQ(Widget(IDC_TEST)->property("text").toString(), "Тест");
    EXPECT_EQ(Widget(IDC_WRITE)->property("text").toString(), "Запись");
    EXPECT_EQ(Widget(IDC_EXIT)->property("text").toString(), "Выход");
}

TEST_F(ServiceModeTest, WithoutTheOptionTheWindowIsAsTheTemplateSays)
{
    OpenWith(FALSE);
    Pump(50);
    ExpectControls(false);
}

TEST_F(ServiceModeTest, ApplicationTakesTheOptionFromItsCommandLine)
{
    // The application object sets the mode from what the entry point handed over; the window
    // then runs modally, so it is closed from inside its own loop.
    theApp.m_lpCmdLine = "--service";
    bool testShown = false;
    QTimer::singleShot(100, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* child : top->findChildren<QWidget*>())
                if (child->isVisible() && child->property("text").toString() == "Запись")
                    testShown = true;
        if (auto* dlg = dynamic_cast<CDialog*>(theApp.m_pMainWnd))
            dlg->EndDialog(IDCANCEL);
    });
    theApp.InitInstance();
    theApp.m_lpCmdLine = "";
    EXPECT_TRUE(testShown);
}
