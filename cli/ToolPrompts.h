// The library and the framework speak through the prompts seam. Nobody can answer a message box
// here, so kovractl fills the seam with lines on stderr under its own name; while a conversion
// runs, the library's messages are held instead, so that a conversion ends in one line.
#pragma once

#include "platform/afx/Prompts.h"

#include <string>
#include <vector>

// Every message a line on stderr, answered OK; no file is ever chosen.
class ToolPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    BOOL OpenFile(const CString& filter, DWORD flags, CString& path) override;
};

// One message and the last error as it stood when it was shown: the reason of the failure the
// message speaks of.
struct HeldMessage {
    std::string text;
    DWORD error = 0;
};

// Holds the messages shown while it lives; the prompts before it come back when it ends.
class HeldMessages : public AfxPrompts {
public:
    HeldMessages();
    ~HeldMessages() override;
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    BOOL OpenFile(const CString& filter, DWORD flags, CString& path) override;

    const std::vector<HeldMessage>& Messages() const { return m_messages; }

private:
    AfxPrompts* m_previous;
    std::vector<HeldMessage> m_messages;
};
