// The main window with "Com2" pointing at the device model, in a profile folder of the test's
// own. The poll timer is stopped; tests tick by sending WM_TIMER, unless they start it again.
#pragma once

#include "ScriptedPrompts.h"

#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "app/StatusPoll.h"
#include "platform/qt/AfxWindow.h"
#include "res/resource.h"
#include "tools/qk6120-sim/DeviceModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class WindowOnModel : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_config = std::filesystem::temp_directory_path() /
                   ("kovra-device-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_config);
        std::filesystem::create_directories(m_config);
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        std::string error;
        ASSERT_TRUE(model.OpenPty(&error)) << error;
        ASSERT_TRUE(model.Start());
        theApp.WriteProfileString("PORTS", "Com2", model.SlavePath().c_str());
        PollTickCounter() = 0;
    }

    void TearDown() override
    {
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
        theApp.m_pMainWnd = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model.Stop();
        std::filesystem::remove_all(m_config);
    }

    // Dlg: CManagerDlg or a test's subclass of it that watches its messages. The poll timer the
    // window starts is stopped unless keepTimer.
    template <class Dlg = CManagerDlg>
    Dlg& Open(bool keepTimer = false)
    {
        auto made = std::make_unique<Dlg>();
        Dlg& window = *made;
        dlg = std::move(made);
        theApp.m_pMainWnd = dlg.get();
        EXPECT_TRUE(dlg->Create(IDD_MANAGER_DIALOG));
        if (!keepTimer)
            dlg->KillTimer(1);
        return window;
    }

    void Tick() { dlg->SendMessage(WM_TIMER, 1, 0); }

    QWidget* Widget(UINT id) const { return dlg->GetDlgItem(static_cast<int>(id))->m_hWnd->widget; }
    QWidget* Window() const { return dlg->m_hWnd->widget; }

    static void Pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::filesystem::path m_config;
    qk6120::DeviceModel model;
    ScriptedPrompts prompts;
    std::unique_ptr<CManagerDlg> dlg;
};
