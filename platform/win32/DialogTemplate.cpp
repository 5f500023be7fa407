#include "DialogTemplate.h"

#include "platform/afx/SystemWin32.h"

namespace {

class TemplateWriter {
public:
    void Word(std::uint32_t value) { m_words.push_back(static_cast<std::uint16_t>(value & 0xFFFF)); }
    void Dword(DWORD value)
    {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    void Short(short value) { Word(static_cast<std::uint16_t>(value)); }
    // A zero-terminated UTF-16 string.
    void Text(const char* text)
    {
        for (wchar_t ch : afx_win32::Utf16(text ? text : ""))
            Word(static_cast<std::uint16_t>(ch));
        Word(0);
    }
    // Each item starts on a DWORD boundary.
    void AlignDword()
    {
        if (m_words.size() % 2 != 0)
            Word(0);
    }
    std::vector<std::uint16_t> Take() { return std::move(m_words); }

private:
    std::vector<std::uint16_t> m_words;
};

}  // namespace

std::vector<std::uint16_t> BuildDialogTemplate(const AfxDialogTemplate& dialog)
{
    TemplateWriter out;
    const bool font = dialog.fontFace != nullptr;
    out.Dword(dialog.style | (font ? DS_SETFONT : 0));
    out.Dword(dialog.exStyle);
    out.Word(static_cast<std::uint32_t>(dialog.items.size()));
    out.Short(dialog.x);
    out.Short(dialog.y);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(dialog.caption);
    if (font) {
        out.Word(static_cast<std::uint32_t>(dialog.fontPoints));
        out.Text(dialog.fontFace);
    }
    for (const AfxDialogItem& item : dialog.items) {
        out.AlignDword();
        out.Dword(WS_CHILD | item.style);
        out.Dword(0);
        out.Short(item.x);
        out.Short(item.y);
        out.Short(item.cx);
        out.Short(item.cy);
        out.Word(item.id);  // IDC_STATIC's -1 is 0xFFFF, as the resource compiler writes it
        out.Text(item.windowClass);
        // A bitmap static gets its picture once it exists; its text would name a resource.
        out.Text((item.style & SS_TYPEMASK) == SS_BITMAP ? "" : item.text);
        out.Word(0);  // no creation data
    }
    return out.Take();
}
