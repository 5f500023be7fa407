/*
 * Sets up the main window tests: each test gets its own profile folder through XDG_CONFIG_HOME and
 * four pseudo-terminals written into the profile as Com1 to Com4, and MainWindowOnModel then
 * repoints Com2 at the started device model. RunModal and Close keep theApp.m_pMainWnd matching
 * the one window held in m_dlg, and Widget and Window reach the Qt widgets behind dialog handles.
 */
#include "MainWindowFixture.h"

#include <QElapsedTimer>

#include <cstdlib>

void MainWindowTest::SetUp()
{
    // Set before any profile write, so the port entries below go into this test's folder.
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        m_ports[i] = std::make_unique<Pty>();
        const std::string key = "Com" + std::to_string(i + 1);
        theApp.WriteProfileString("PORTS", key.c_str(), m_ports[i]->SlavePath().c_str());
    }
}

void MainWindowTest::TearDown()
{
    Close();
}

int MainWindowTest::RunModal(std::function<void(CManagerDlg&)> action)
{
    m_dlg = std::make_unique<CManagerDlg>();
    theApp.m_pMainWnd = m_dlg.get();
    CManagerDlg* dlg = m_dlg.get();
    // Queued for 50 ms so the action runs inside the loop DoModal starts; DoModal returns only
    // once the action ends it.
    QTimer::singleShot(50, [dlg, action] { action(*dlg); });
    const int result = m_dlg->DoModal();
    theApp.m_pMainWnd = nullptr;
    return result;
}

void MainWindowTest::Close()
{
    if (m_dlg && m_dlg->m_hWnd)
        m_dlg->DestroyWindow();
    m_dlg.reset();
    theApp.m_pMainWnd = nullptr;
    // Deleting deferred widgets now keeps them from outliving the window into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* MainWindowTest::Widget(UINT id) const
{
    CWnd* item = m_dlg->GetDlgItem(static_cast<int>(id));
    return item && item->m_hWnd ? item->m_hWnd->widget.data() : nullptr;
}

QWidget* MainWindowTest::Window() const
{
    return m_dlg->m_hWnd ? m_dlg->m_hWnd->widget.data() : nullptr;
}

void MainWindowTest::StorePortIndex(int index) const
{
    theApp.WriteProfileInt("DATA", "kovra_port", index);
}

std::string MainWindowTest::StoredPortIndex() const
{
    return theApp.GetProfileString("DATA", "kovra_port", "").str();
}

void MainWindowTest::Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void MainWindowOnModel::SetUp()
{
    MainWindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(m_model.OpenPty(&error)) << error;
    ASSERT_TRUE(m_model.Start());
    theApp.WriteProfileString("PORTS", "Com2", m_model.SlavePath().c_str());
    // Reset so tick counts a test checks start from zero.
    PollTickCounter() = 0;
}

void MainWindowOnModel::TearDown()
{
    MainWindowTest::TearDown();
    // The window is closed before the model stops, so it never polls a stopped model.
    m_model.Stop();
}
