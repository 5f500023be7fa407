// A main window on four pseudo-terminals: Com1..Com4 point at them through the profile's
// "PORTS" section, in a profile folder of the test's own.
#pragma once

#include "Pty.h"
#include "ScriptedPrompts.h"

#include "app/ManagerApp.h"
#include "app/ManagerDlg.h"
#include "platform/qt/AfxWindow.h"
#include "res/resource.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window as the program does, but modeless, so the test can look at it.
    CManagerDlg& Open();
    // Runs the window modally; action runs inside its loop and must end it.
    int RunModal(std::function<void(CManagerDlg&)> action);
    void Close();

    QWidget* Widget(UINT id) const;
    QWidget* Window() const;
    void StorePortIndex(int index) const;
    std::string StoredPortIndex() const;  // "" when nothing is stored
    // Lets the event loop run for about ms.
    static void Pump(int ms);

    std::filesystem::path m_config;
    std::array<std::unique_ptr<Pty>, 4> m_ports;
    ScriptedPrompts m_prompts;
    std::unique_ptr<CManagerDlg> m_dlg;
};
