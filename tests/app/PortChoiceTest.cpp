// The remembered port: restored at start, reopened on a new choice, stored at every ending.
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether another process could take the port now: the serial layer holds an flock on it.
bool Held(const Pty& pty)
{
    const int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

constexpr const char* kBusy = "Порт занят, либо не существует!";

}  // namespace

TEST_F(MainWindowTest, StoredIndexSelectsAndOpensItsPort)
{
    struct Case {
        int stored;  // -100: nothing stored
        const char* name;
        int openPort;  // index of m_ports held open, -1 none
    };
    for (const Case& c :
         {Case{-100, "Com2", 1}, Case{0, "Com1", 0}, Case{3, "Com4", 3}, Case{7, "", -1}, Case{-1, "", -1}}) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove(theApp.GetProfilePath().str());
        for (std::size_t i = 0; i < m_ports.size(); ++i)
            theApp.WriteProfileString("PORTS", ("Com" + std::to_string(i + 1)).c_str(),
                                      m_ports[i]->SlavePath().c_str());
        if (c.stored != -100)
            StorePortIndex(c.stored);
        m_prompts.messages.clear();

        CManagerDlg& dlg = Open();
        EXPECT_EQ(dlg.m_strPort, c.name);
        EXPECT_EQ(static_cast<QComboBox*>(Widget(IDC_PORT))->currentText(), QString(c.name));
        EXPECT_EQ(dlg.m_hComm != INVALID_HANDLE_VALUE, c.openPort >= 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Held(*m_ports[static_cast<std::size_t>(i)]), i == c.openPort) << "Com" << i + 1;
        if (c.openPort < 0) {
            ASSERT_EQ(m_prompts.messages.size(), 1u);
            EXPECT_EQ(m_prompts.messages[0].text, kBusy);
            EXPECT_EQ(m_prompts.messages[0].type, MB_ICONHAND);
        } else {
            EXPECT_TRUE(m_prompts.messages.empty());
        }
        Close();
        EXPECT_EQ(StoredPortIndex(), c.openPort >= 0 ? std::to_string(c.openPort) : "-1");
    }
}

// Mended: a remembered value that names no port said "kovra: : no such file or device" on stderr,
// naming nothing; and a number beyond an int wrapped into a port (4294967297 opened Com2). Now no
// port is selected or opened, the box says what it always said, and stderr names the value as the
// profile has it.
TEST_F(MainWindowTest, ARememberedValueThatNamesNoPortIsNamedOnStderr)
{
    const std::string profile = theApp.GetProfilePath().str();
    for (const std::string value : {"9", "-1", "4", "99999999999999999999", "4294967297", "-4294967295"}) {
        SCOPED_TRACE(value);
        theApp.WriteProfileString("DATA", "kovra_port", value.c_str());
        m_prompts.messages.clear();
        ::testing::internal::CaptureStderr();
        CManagerDlg& dlg = Open();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(dlg.m_strPort, "");
        EXPECT_EQ(dlg.m_hComm, INVALID_HANDLE_VALUE);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(Held(*m_ports[static_cast<std::size_t>(i)])) << "Com" << i + 1;
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kBusy});
        EXPECT_NE(printed.find("kovra_port=" + value + " in " + profile), std::string::npos) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        Close();
        EXPECT_EQ(StoredPortIndex(), "-1");
    }
}

// Mended: with a UTF-8 byte order mark before its first section the remembered Com3 was not seen,
// Com2 was opened, and the choice was stored in a second [DATA] at the end.
TEST_F(MainWindowTest, AProfileStartingWithAByteOrderMarkOpensItsRememberedPort)
{
    const std::string profile = theApp.GetProfilePath().str();
    WriteWholeFile(profile, "\xEF\xBB\xBF[DATA]\nkovra_port=2\n\n" + ReadWholeFile(profile));
    CManagerDlg& dlg = Open();
    EXPECT_EQ(dlg.m_strPort, "Com3");
    EXPECT_TRUE(Held(*m_ports[2]));
    EXPECT_TRUE(m_prompts.messages.empty());

    auto* list = static_cast<QComboBox*>(Widget(IDC_PORT));
    list->setCurrentIndex(3);
    emit list->activated(3);
    Close();
    const std::string after = ReadWholeFile(profile);
    EXPECT_EQ(after.rfind("\xEF\xBB\xBF[DATA]\nkovra_port=3\n", 0), 0u) << after;
    EXPECT_EQ(after.find("[DATA]"), after.rfind("[DATA]")) << "one [DATA] section: " << after;
}

TEST_F(MainWindowTest, PortListHoldsTheFourNamesInOrder)
{
    Open();
    auto* list = static_cast<QComboBox*>(Widget(IDC_PORT));
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->itemText(i), QString("Com%1").arg(i + 1));
}

TEST_F(MainWindowTest, ChoosingAPortReopensItEvenWhenItIsTheSame)
{
    CManagerDlg& dlg = Open();
    auto* list = static_cast<QComboBox*>(Widget(IDC_PORT));
    const HANDLE first = dlg.m_hComm;
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    emit list->activated(1);  // the user picks "Com2" again
    EXPECT_EQ(dlg.m_strPort, "Com2");
    EXPECT_NE(dlg.m_hComm, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Held(*m_ports[1]));

    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(dlg.m_strPort, "Com3");
    EXPECT_TRUE(Held(*m_ports[2]));
    EXPECT_FALSE(Held(*m_ports[1])) << "the port held before is released";
    EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(MainWindowTest, ChoosingAPortHeldElsewhereReportsItAndLeavesNoPortOpen)
{
    CManagerDlg& dlg = Open();
    ASSERT_TRUE(Held(*m_ports[1]));
    const int other = open(m_ports[3]->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "another program holds Com4";

    auto* list = static_cast<QComboBox*>(Widget(IDC_PORT));
    list->setCurrentIndex(3);
    emit list->activated(3);
    EXPECT_EQ(dlg.m_hComm, INVALID_HANDLE_VALUE);
    ASSERT_EQ(m_prompts.Texts(), std::vector<std::string>{kBusy});
    EXPECT_FALSE(Held(*m_ports[1])) << "the port open before was closed first";
    close(other);

    // After a failed open, a port that exists opens normally.
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_NE(dlg.m_hComm, INVALID_HANDLE_VALUE);
    EXPECT_EQ(m_prompts.messages.size(), 1u);
}

// The box says what it always said; stderr names the device and why it did not open.
TEST_F(MainWindowTest, APortThatDoesNotOpenNamesItsReasonOnStderr)
{
    CManagerDlg& dlg = Open();
    const int holder = open(m_ports[3]->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0) << "another program holds Com4";
    const struct {
        const char* device;
        const char* reason;
    } cases[] = {
        {"/dev/kovra-no-such-tty", "/dev/kovra-no-such-tty): no such file or device"},
        {"/dev/null", "/dev/null): not a serial port"},
        {nullptr, "): busy: another program holds it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        theApp.WriteProfileString("PORTS", "Com4", c.device ? c.device : m_ports[3]->SlavePath().c_str());
        m_prompts.messages.clear();
        auto* list = static_cast<QComboBox*>(Widget(IDC_PORT));
        list->setCurrentIndex(3);
        ::testing::internal::CaptureStderr();
        emit list->activated(3);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(dlg.m_hComm, INVALID_HANDLE_VALUE);
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kBusy});
        EXPECT_NE(printed.find("Com4 ("), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.reason), std::string::npos) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    close(holder);
}

// However the window ends, the selected port is stored first, and the program's modal run ends.
TEST_F(MainWindowTest, EveryEndingStoresTheSelectedPort)
{
    using Ending = std::function<void(CManagerDlg&, QWidget*)>;
    struct Case {
        const char* name;
        Ending end;
        int result;
    };
    auto click = [](UINT id) {
        return [id](CManagerDlg& dlg, QWidget*) {
            static_cast<QAbstractButton*>(dlg.GetDlgItem(static_cast<int>(id))->m_hWnd->widget.data())->click();
        };
    };
    const Case cases[] = {
        {"OK", click(IDOK), IDOK},
        {"Cancel", click(IDCANCEL), IDCANCEL},
        {"Esc",
         [](CManagerDlg&, QWidget* w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &esc);
         },
         IDCANCEL},
        {"close box", [](CManagerDlg&, QWidget* w) { w->close(); }, IDCANCEL},
        {"SC_CLOSE", [](CManagerDlg& dlg, QWidget*) { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorePortIndex(1);
        const int choose = index++ % 4;
        const int result = RunModal([&](CManagerDlg& dlg) {
            auto* list = static_cast<QComboBox*>(dlg.GetDlgItem(IDC_PORT)->m_hWnd->widget.data());
            list->setCurrentIndex(choose);
            emit list->activated(choose);
            c.end(dlg, dlg.m_hWnd->widget);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(StoredPortIndex(), std::to_string(choose));
        EXPECT_EQ(m_dlg->m_hWnd, nullptr) << "the window is gone";
    }
}
