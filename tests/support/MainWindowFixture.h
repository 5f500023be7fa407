// The main window as the program makes it, in a profile folder of the test's own, with its
// message boxes and file dialog scripted. MainWindowTest points Com1..Com4 at four bare
// pseudo-terminals; MainWindowOnModel points Com2 at the device model as well and opens the
// window with its poll timer stopped, so tests tick it themselves.
#pragma once

#include "Pty.h"
#include "ScratchDir.h"
#include "ScriptedPrompts.h"

#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "app/StatusPoll.h"
#include "platform/qt/AfxWindow.h"
#include "res/resource.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window as the program does, but modeless, so the test can look at it. Dlg is
    // CManagerDlg or a test's subclass of it that watches its messages.
    template <class Dlg = CManagerDlg>
    Dlg& Open()
    {
        auto made = std::make_unique<Dlg>();
        Dlg& window = *made;
        m_dlg = std::move(made);
        theApp.m_pMainWnd = m_dlg.get();
        EXPECT_TRUE(m_dlg->Create(IDD_MANAGER_DIALOG));
        return window;
    }
    // Runs the window modally; action runs inside its loop and must end it.
    int RunModal(std::function<void(CManagerDlg&)> action);
    void Close();

    // One tick of the poll timer, as the platform delivers it.
    void Tick() { m_dlg->SendMessage(WM_TIMER, 1, 0); }

    QWidget* Widget(UINT id) const;
    QWidget* Window() const;
    void StorePortIndex(int index) const;
    std::string StoredPortIndex() const;  // "" when nothing is stored
    // Lets the event loop run for about ms.
    static void Pump(int ms);

    ScratchDir m_config;
    std::array<std::unique_ptr<Pty>, 4> m_ports;
    ScriptedPrompts m_prompts;
    std::unique_ptr<CManagerDlg> m_dlg;
};

class MainWindowOnModel : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window with its poll timer stopped, unless keepTimer.
    template <class Dlg = CManagerDlg>
    Dlg& Open(bool keepTimer = false)
    {
        Dlg& window = MainWindowTest::Open<Dlg>();
        if (!keepTimer)
            window.KillTimer(1);
        return window;
    }

    qk6120::DeviceModel m_model;
};
