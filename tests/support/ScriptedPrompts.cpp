/*
 * Installs itself as the prompt handler for its lifetime and puts back the previous one when
 * destroyed. Every message box is recorded and answered IDOK; every file dialog records its filter
 * and flags and takes the next scripted path.
 */
#include "ScriptedPrompts.h"

ScriptedPrompts::ScriptedPrompts() : m_previous(AfxSetPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts()
{
    AfxSetPrompts(m_previous);
}

int ScriptedPrompts::MessageBox(const CString& text, const CString& caption, UINT type)
{
    messages.push_back({text.str(), caption.str(), type});
    if (onMessage)
        onMessage(messages.back());
    return IDOK;
}

BOOL ScriptedPrompts::OpenFile(const CString& filter, DWORD flags, CString& path)
{
    filters.push_back(filter.str());
    dialogFlags.push_back(flags);
    path.Empty();
    if (filesToChoose.empty())
        return FALSE;
    path = filesToChoose.front().c_str();
    filesToChoose.pop_front();
    // An empty scripted path is a cancelled dialog.
    return path.IsEmpty() ? FALSE : TRUE;
}

std::vector<std::string> ScriptedPrompts::Texts() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages)
        texts.push_back(m.text);
    return texts;
}
