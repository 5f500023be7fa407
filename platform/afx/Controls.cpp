/*
 * Wraps combo box messages. GetLBText into a CString asks for the length first, so the buffer
 * holds the text and its terminator.
 */
#include "Controls.h"

#include <cstring>

int CComboBox::AddString(LPCTSTR text)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::GetLBText(int index, char* buffer)
{
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, CString& text)
{
    const int length = GetLBTextLen(index);
    // An error length leaves the text empty.
    if (length < 0) {
        text.Empty();
        return;
    }
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    GetLBText(index, buffer.data());
    text = buffer.c_str();
}
