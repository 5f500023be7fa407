// The main window as the program makes it, with the poll timer stopped, the file dialog and the
// message boxes scripted, and a scratch folder for the files of one test.
#pragma once

#include "MainWindowFixture.h"
#include "ScratchDir.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

class FileOpenTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CManagerDlg& dlg = Open();
        dlg.KillTimer(1);
        ASSERT_TRUE(m_prompts.messages.empty()) << m_prompts.messages.front().text;
    }

    // "Открыть" clicked, the dialog answering with path ("" is a cancelled dialog).
    void ClickOpen(const std::string& path)
    {
        m_prompts.filesToChoose.push_back(path);
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, BN_CLICKED), 0);
        EXPECT_TRUE(m_prompts.filesToChoose.empty()) << "the dialog was not shown";
    }

    std::vector<std::string> Messages() const { return m_prompts.Texts(); }

    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    static std::size_t OpenDescriptors()
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    }

    ScratchDir m_dir;
};
