// The dialog templates hold what the windows are drawn from: ids, classes, texts, rectangles and
// styles, written out here once more so that a slip in the resources shows.
#include "platform/afx/Resources.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected control, with fields in the same order as the template item fields that ExpectItems
// compares; x, y, cx and cy are in the template's own units, which ServiceModeTest turns into
// pixels through DialogUnits.
struct Row {
    UINT id;
    std::string windowClass;
    std::string text;
    short x, y, cx, cy;
    DWORD style;
};

// Matching is by position, not by id. Several rows share IDC_STATIC, so the order of the rows must
// follow the template's order exactly, and an inserted or moved control fails every row after it.
void ExpectItems(UINT dialogId, const std::vector<Row>& rows)
{
    const AfxDialogTemplate* dialog = AfxFindDialog(dialogId);
    ASSERT_NE(dialog, nullptr) << dialogId;
    // Checking the count first with ASSERT keeps dialog->items[i] in range. On a mismatch only
    // this helper returns; the calling test goes on to its next check.
    ASSERT_EQ(dialog->items.size(), rows.size()) << dialogId;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AfxDialogItem& item = dialog->items[i];
        const Row& row = rows[i];
        // Every failure below is labelled with the dialog id, a 1-based control number and the
        // expected text. For example, a wrong y on the third main-window row reads as control 3
        // "OK".
        SCOPED_TRACE(testing::Message() << "dialog " << dialogId << ", control " << i + 1 << " \"" << row.text << "\"");
        EXPECT_EQ(item.id, row.id);
        EXPECT_EQ(item.windowClass, row.windowClass);
        EXPECT_EQ(item.text, row.text);
        EXPECT_EQ(item.x, row.x);
        EXPECT_EQ(item.y, row.y);
        EXPECT_EQ(item.cx, row.cx);
        EXPECT_EQ(item.cy, row.cy);
        EXPECT_EQ(item.style, row.style);
    }
}

// Shorthands for the styles that recur. Rows whose style leaves out V, such as the EDIT and the
// Тест, Запись and Выход buttons, are the controls the template creates hidden.
constexpr DWORD V = WS_VISIBLE;
constexpr DWORD Text = WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD Check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_FLAT;

}  // namespace

TEST(Templates, MainWindow)
{
    const AfxDialogTemplate* dialog = AfxFindDialog(102);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "QK6120 Manager");
    EXPECT_EQ(dialog->cx, 308);
    EXPECT_EQ(dialog->cy, 162);
    // The whole style word is compared, so an extra or missing flag fails, not only a missing one.
    EXPECT_EQ(dialog->style,
              WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(dialog->exStyle, WS_EX_APPWINDOW);
    // The three buttons without V are the service commands; ServiceModeTest expects them to become
    // visible only with the option, at these same positions.
    ExpectItems(102,
                {
                    {1011, "SysDateTimePick32", "DateTimePicker1", 13, 23, 120, 12, V | WS_TABSTOP | DTS_RIGHTALIGN},
                    {1012, "EDIT", "", 13, 43, 122, 12,
                     WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN},
                    {1, "BUTTON", "OK", 244, 107, 50, 14, V | WS_TABSTOP | BS_DEFPUSHBUTTON},
                    {2, "BUTTON", "Cancel", 244, 125, 50, 14, V | WS_TABSTOP},
                    {57670, "BUTTON", "&Help", 244, 141, 50, 14, V | WS_TABSTOP},
                    {1004, "COMBOBOX", "", 163, 134, 52, 60, V | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
                    {1008, "BUTTON", "Тест", 7, 81, 50, 14, WS_TABSTOP},
                    {1002, "BUTTON", "Запись", 7, 97, 50, 14, WS_TABSTOP},
                    {1003, "BUTTON", "Выход", 59, 81, 50, 14, WS_TABSTOP},
                    {57601, "BUTTON", "Открыть", 15, 121, 50, 14, V | WS_TABSTOP | BS_DEFPUSHBUTTON},
                    {1007, "BUTTON", "C\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C", 80, 121, 50,
                     14, V | WS_TABSTOP | BS_DEFPUSHBUTTON},
                    {1000, "msctls_progress32", "Progress1", 168, 60, 82, 9, V | WS_BORDER},
                    {1006, "STATIC", "Static", 199, 111, 31, 8, Text},
                    {1015, "STATIC", "Out", 258, 59, 31, 9, V | WS_GROUP | SS_RIGHT},
                    {IDC_STATIC, "BUTTON", "Архив (пока что не работает)", 7, 7, 136, 148, V | BS_GROUPBOX},
                    {1021, "STATIC", "Static", 163, 122, 38, 8, Text},
                    {IDC_STATIC, "BUTTON", "Контроль", 164, 7, 130, 96, V | BS_GROUPBOX},
                    {1022, "STATIC", "Static", 179, 23, 37, 8, Text},
                    {1023, "STATIC", "Static", 236, 23, 37, 8, Text},
                    {1024, "STATIC", "Static", 179, 33, 37, 8, Text},
                    {1025, "STATIC", "Static", 236, 33, 37, 8, Text},
                    {1026, "BUTTON", "Check1", 168, 23, 8, 10, Check},
                    {1028, "BUTTON", "Check1", 226, 23, 8, 10, Check},
                    {1030, "BUTTON", "Check1", 226, 34, 8, 10, Check},
                    {IDC_STATIC, "STATIC", "Заряд батареи", 173, 48, 51, 8, Text},
                    {1029, "BUTTON", "Check1", 168, 34, 8, 10, Check},
                    {IDC_STATIC, "STATIC", "Версия:", 163, 111, 31, 8, Text},
                });
}

TEST(Templates, AboutBoxAndProgressWindow)
{
    const AfxDialogTemplate* about = AfxFindDialog(100);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->caption, "About QK6120 manager");
    EXPECT_EQ(about->cx, 273);
    EXPECT_EQ(about->cy, 90);
    // Only the visible bit is checked here: the about box must not have WS_VISIBLE in its
    // template, and its other style bits are left unchecked.
    EXPECT_EQ(about->style & WS_VISIBLE, 0u);
    ExpectItems(100,
                {
                    {IDC_STATIC, "STATIC", "", 11, 17, 85, 36, V | SS_BITMAP},
                    {IDC_STATIC, "STATIC", "QK6120 manager Version 1.0", 111, 30, 119, 8, V | WS_GROUP | SS_NOPREFIX},
                    {1, "BUTTON", "OK", 216, 7, 50, 14, V | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
                });
    // Row has no field for the image, so the bitmap of the first item, the SS_BITMAP static, is
    // checked on its own.
    EXPECT_EQ(about->items[0].imageId, 130u);

    const AfxDialogTemplate* progress = AfxFindDialog(103);
    ASSERT_NE(progress, nullptr);
    // The progress window's template caption is empty, in line with the missing default title
    // string that the Strings test checks.
    EXPECT_STREQ(progress->caption, "");
    EXPECT_EQ(progress->cx, 186);
    EXPECT_EQ(progress->cy, 63);
    EXPECT_EQ(progress->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    ExpectItems(103, {
                         {2, "BUTTON", "Cancel", 67, 42, 50, 14, V | WS_TABSTOP | BS_DEFPUSHBUTTON},
                         {1003, "msctls_progress32", "Progress1", 15, 18, 154, 13, V | WS_BORDER},
                         {1004, "STATIC", " 0 %", 83, 7, 18, 8, V | WS_GROUP | SS_LEFT},
                     });
}

TEST(Templates, Strings)
{
    EXPECT_STREQ(AfxFindString(101), "&About kovra...");
    // A string id with no entry yields nullptr rather than an empty string, so EXPECT_EQ against
    // nullptr is the right check here, not EXPECT_STREQ.
    EXPECT_EQ(AfxFindString(104), nullptr) << "the progress window's default title is empty";
}
