/*
 * ToolPrompts writes each message to stderr and answers OK. HeldMessages takes over the prompts
 * while it lives, keeps each message with the last error read at that moment, and puts the
 * previous prompts back at its end. Neither ever chooses a file.
 */
#include "ToolPrompts.h"

#include "Console.h"

#include "platform/afx/LastError.h"

int ToolPrompts::MessageBox(const CString& text, const CString&, UINT)
{
    Console::Error(text.str());
    return IDOK;
}

BOOL ToolPrompts::OpenFile(const CString&, DWORD, CString& path)
{
    path.Empty();
    return FALSE;
}

HeldMessages::HeldMessages() : m_previous(AfxSetPrompts(this)) {}

HeldMessages::~HeldMessages()
{
    AfxSetPrompts(m_previous);
}

int HeldMessages::MessageBox(const CString& text, const CString&, UINT)
{
    m_messages.push_back({text.str(), static_cast<DWORD>(GetLastError())});
    return IDOK;
}

BOOL HeldMessages::OpenFile(const CString&, DWORD, CString& path)
{
    path.Empty();
    return FALSE;
}
