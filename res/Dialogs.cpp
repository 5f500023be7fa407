// The program's dialog templates, in dialog units for an 8-point sans font.
#include "Dialogs.h"

#include "resource.h"

namespace {

// Style shorthands: kStaticText adds WS_GROUP, so each label starts a new group for the dialog
// manager's arrow-key moves, and SS_LEFT for left-aligned text.
constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kStaticText = WS_VISIBLE | WS_GROUP | SS_LEFT;

// Fields run id, class name, text, style, then x, y, width and height in dialog units; the
// SS_BITMAP static alone adds a last field, the bitmap resource it shows.
constexpr AfxDialogItem kAboutItems[] = {
    {IDC_STATIC, "STATIC", "", kVisible | SS_BITMAP, 11, 17, 85, 36, IDB_ABOUT},
    {IDC_STATIC, "STATIC", "QK6120 manager Version 1.0", kVisible | WS_GROUP | SS_NOPREFIX, 111, 30, 119, 8},
    {IDOK, "BUTTON", "OK", kVisible | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 216, 7, 50, 14},
};

// Controls without WS_VISIBLE are hidden, and nothing in the program shows them.
constexpr AfxDialogItem kManagerItems[] = {
    {IDC_ARCHIVE_DATE, "SysDateTimePick32", "DateTimePicker1", kVisible | WS_TABSTOP | DTS_RIGHTALIGN, 13, 23, 120, 12},
    {IDC_ARCHIVE_TEXT, "EDIT", "",
     WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN, 13, 43, 122, 12},
    {IDOK, "BUTTON", "OK", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 244, 107, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kVisible | WS_TABSTOP | BS_PUSHBUTTON, 244, 125, 50, 14},
    {ID_HELP, "BUTTON", "&Help", kVisible | WS_TABSTOP | BS_PUSHBUTTON, 244, 141, 50, 14},
    {IDC_PORT, "COMBOBOX", "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 163, 134, 52, 60},
    {IDC_TEST, "BUTTON", "Тест", WS_TABSTOP | BS_PUSHBUTTON, 7, 81, 50, 14},
    {IDC_WRITE, "BUTTON", "Запись", WS_TABSTOP | BS_PUSHBUTTON, 7, 97, 50, 14},
    {IDC_EXIT, "BUTTON", "Выход", WS_TABSTOP | BS_PUSHBUTTON, 59, 81, 50, 14},
    {ID_FILE_OPEN, "BUTTON", "Открыть", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 15, 121, 50, 14},
    {IDC_SAVE, "BUTTON", "Cохранить", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 121, 50, 14},
    {IDC_BATTERY, "msctls_progress32", "Progress1", kVisible | WS_BORDER, 168, 60, 82, 9},
    {IDC_VERSION, "STATIC", "Static", kStaticText, 199, 111, 31, 8},
    {IDC_VOLTAGE, "STATIC", "Out", kVisible | WS_GROUP | SS_RIGHT, 258, 59, 31, 9},
    {IDC_STATIC, "BUTTON", "Архив (пока что не работает)", kVisible | BS_GROUPBOX, 7, 7, 136, 148},
    {IDC_INFO, "STATIC", "Static", kStaticText, 163, 122, 38, 8},
    {IDC_STATIC, "BUTTON", "Контроль", kVisible | BS_GROUPBOX, 164, 7, 130, 96},
    {IDC_T1, "STATIC", "Static", kStaticText, 179, 23, 37, 8},
    {IDC_T2, "STATIC", "Static", kStaticText, 236, 23, 37, 8},
    {IDC_T3, "STATIC", "Static", kStaticText, 179, 33, 37, 8},
    {IDC_T4, "STATIC", "Static", kStaticText, 236, 33, 37, 8},
    {IDC_FLAG1, "BUTTON", "Check1", kVisible | WS_TABSTOP | BS_AUTOCHECKBOX | BS_FLAT, 168, 23, 8, 10},
    {IDC_FLAG2, "BUTTON", "Check1", kVisible | WS_TABSTOP | BS_AUTOCHECKBOX | BS_FLAT, 226, 23, 8, 10},
    {IDC_FLAG4, "BUTTON", "Check1", kVisible | WS_TABSTOP | BS_AUTOCHECKBOX | BS_FLAT, 226, 34, 8, 10},
    {IDC_STATIC, "STATIC", "Заряд батареи", kStaticText, 173, 48, 51, 8},
    {IDC_FLAG3, "BUTTON", "Check1", kVisible | WS_TABSTOP | BS_AUTOCHECKBOX | BS_FLAT, 168, 34, 8, 10},
    {IDC_STATIC, "STATIC", "Версия:", kStaticText, 163, 111, 31, 8},
};

// Cancel carries BS_DEFPUSHBUTTON here, so Enter in this dialog presses Cancel.
constexpr AfxDialogItem kProgressItems[] = {
    {IDCANCEL, "BUTTON", "Cancel", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 67, 42, 50, 14},
    {IDC_PROGRESS, "msctls_progress32", "Progress1", kVisible | WS_BORDER, 15, 18, 154, 13},
    {IDC_PERCENT, "STATIC", " 0 %", kVisible | WS_GROUP | SS_LEFT, 83, 7, 18, 8},
};

// Shared by the manager and progress dialogs; WS_VISIBLE makes them show on creation, while the
// about box's own style lacks it.
constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

}  // namespace

// Each entry: dialog id, caption, style, extended style, x, y, width, height, font face and point
// size, then the item list. Item order is the order controls are created in, so it is the order
// w32::Children reports and Tab follows. WS_MINIMIZEBOX and WS_EX_APPWINDOW give the manager alone
// a minimise box and a taskbar button.
const AfxDialogTemplate kDialogs[3] = {
    {IDD_ABOUTBOX, "About QK6120 manager", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0,
     273, 90, "MS Sans Serif", 8, kAboutItems},
    {IDD_MANAGER_DIALOG, "QK6120 Manager", kDialogStyle | WS_MINIMIZEBOX, WS_EX_APPWINDOW, 0, 0, 308, 162,
     "MS Sans Serif", 8, kManagerItems},
    {IDD_PROGRESS, "", kDialogStyle, 0, 0, 0, 186, 63, "MS Sans Serif", 8, kProgressItems},
};
