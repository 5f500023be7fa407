// Test stand-in for message boxes and the file dialog: records what would have been shown and
// answers as scripted. Installed for its lifetime.
#pragma once

#include "platform/afx/Prompts.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
    std::string text;
    std::string caption;
    UINT type;
};

class ScriptedPrompts : public AfxPrompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    BOOL OpenFile(const CString& filter, DWORD flags, CString& path) override;

    // Paths the file dialog returns, one per call; an empty string is a cancelled dialog.
    std::deque<std::string> filesToChoose;
    // Runs while a message box "is shown", before it is answered.
    std::function<void(const ShownMessage&)> onMessage;

    std::vector<ShownMessage> messages;
    std::vector<std::string> filters;
    std::vector<DWORD> dialogFlags;

    std::vector<std::string> Texts() const;

private:
    AfxPrompts* m_previous;
};
