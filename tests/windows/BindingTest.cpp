// The Win32 binding's plain parts: a template as the system's DLGTEMPLATE, the help page as text.
#include "platform/win32/DialogTemplate.h"
#include "platform/win32/HelpText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Copies `count` words from index `at` into a u16string, so a run of the template can be compared
// with a UTF-16 literal; the `s` suffix keeps the embedded zero terminators. There is no bounds
// check, so at + count must not pass w.size().
std::u16string Words(const std::vector<std::uint16_t>& words, std::size_t at, std::size_t count)
{
    return std::u16string(words.begin() + static_cast<std::ptrdiff_t>(at),
                          words.begin() + static_cast<std::ptrdiff_t>(at + count));
}

TEST(DialogTemplate, HeaderFontAndItemsAsTheSystemReadsThem)
{
    // A default push button, a static with the 0xFFFF id and Cyrillic text, and a bitmap static
    // with one more trailing field whose text "ignored" must not reach the template.
    const AfxDialogItem items[] = {
        {1, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 20, 50, 14},
        {0xFFFF, "STATIC", "Т1", WS_VISIBLE | SS_LEFT, 1, 2, 3, 4},
        {7, "STATIC", "ignored", WS_VISIBLE | SS_BITMAP, 5, 6, 7, 8, 42},
    };
    const AfxDialogTemplate dialog{100, "Ок", WS_POPUP | WS_CAPTION, WS_EX_APPWINDOW, 0, 0, 200, 100, "MS Sans Serif",
                                   8,   items};
    // Header words: style at 0-1, extended style at 2-3, item count at 4, x y cx cy at 5-8, menu
    // at 9, class at 10, caption from 11.
    const std::vector<std::uint16_t> w = BuildDialogTemplate(dialog);

    ASSERT_GE(w.size(), 13u);
    // The builder adds DS_SETFONT because a face is given; the point size and face name follow the
    // caption only when that flag is set.
    EXPECT_EQ(w[0] | w[1] << 16, WS_POPUP | WS_CAPTION | DS_SETFONT) << "style, with the font flag";
    EXPECT_EQ(w[2] | w[3] << 16, WS_EX_APPWINDOW);
    EXPECT_EQ(w[4], 3) << "item count";
    EXPECT_EQ(Words(w, 5, 4), (std::u16string{0, 0, 200, 100}));
    EXPECT_EQ(Words(w, 9, 2), (std::u16string{0, 0})) << "no menu, the dialog class";
    // "Ок" becomes two UTF-16 units plus the zero, at 11 to 13, so the UTF-8 input is converted
    // rather than copied byte by byte.
    EXPECT_EQ(Words(w, 11, 3), u"Ок\0"s) << "caption in UTF-16";
    EXPECT_EQ(w[14], 8) << "points";
    // Thirteen characters and a zero end at index 28, so the header is 29 words long.
    EXPECT_EQ(Words(w, 15, 14), u"MS Sans Serif\0"s);

    std::size_t at = 29;  // odd: the first item starts on the next DWORD
    // Rounding the index up to even gives DWORD alignment because the vector starts on one: 29
    // becomes 30.
    at += at % 2;
    // Item words: style at 0-1 with WS_CHILD added, extended style at 2-3, rectangle at 4-7, id at
    // 8, class from 9.
    EXPECT_EQ(w[at] | w[at + 1] << 16, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    EXPECT_EQ(Words(w, at + 4, 5), (std::u16string{10, 20, 50, 14, 1})) << "rectangle and id";
    EXPECT_EQ(Words(w, at + 9, 7), u"BUTTON\0"s);
    EXPECT_EQ(Words(w, at + 16, 3), u"OK\0"s);
    // The item takes 9 + 7 + 3 + 1 = 20 words, which is why the next item starts at least 20 words
    // on.
    EXPECT_EQ(w[at + 19], 0) << "no creation data";

    // 30 + 20 = 50 is already even, so no pad word comes before the second item.
    at += 20;
    at += at % 2;
    EXPECT_EQ(w[at + 8], 0xFFFF) << "IDC_STATIC";
    EXPECT_EQ(Words(w, at + 9, 7), u"STATIC\0"s);
    EXPECT_EQ(Words(w, at + 16, 3), u"Т1\0"s);

    at += 20;
    at += at % 2;
    // The bitmap static has a single zero word for its text at +16 and its creation-data word at
    // +17. It is 18 words, and nothing pads after the last item: third item at 70, size 88.
    EXPECT_EQ(Words(w, at + 16, 1), u"\0"s) << "a bitmap static has no text to load by";
    EXPECT_EQ(w.size(), at + 18);
}

// Headings and paragraphs end in a blank line, list items get the three-byte prefix and fold inner
// newlines and indents into one space, `<br>` breaks the line, and unknown entities stay as
// written. Non-empty output ends in a newline; empty input stays empty.
TEST(HelpText, TagsBecomeLinesAndEntitiesTheirCharacters)
{
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<h2>QK6120 Manager</h2>\n<p>kovra &amp; the device.</p>", "QK6120 Manager\n\nkovra & the device.\n"},
        {"<ul>\n<li>The <b>title</b>\n  shows the clock.</li>\n<li>Two</li>\n</ul>",
         "\xE2\x80\xA2 The title shows the clock.\n\xE2\x80\xA2 Two\n"},
        {"a<br>b &lt;c&gt; &unknown; d", "a\nb <c> &unknown; d\n"},
        {"<p>Открыть</p><pre>sudo adduser $USER dialout</pre>", "Открыть\n\nsudo adduser $USER dialout\n"},
        {"", ""},
    };
    // The HTML is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(HelpHtmlToText(c.html), c.text) << c.html;
}

}  // namespace
