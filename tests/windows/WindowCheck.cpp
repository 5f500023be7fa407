// Drives kovra.exe from inside the same Wine desktop, as a user would: finds the main window by its
// title clock, chooses the About item of its system menu with the keyboard, and runs "Открыть" on a HEX file
// through the system's open-file dialog. One step per run, so that the script can take a
// screenshot between steps:
//   window_check title              the main window shows HH:MM:SS in its title
//   window_check about              Alt+Space opens the window's system menu; its last item, the
//                                   one the program appends, opens the About box; OK closes it
//   window_check open C:\path.hex   Открыть, the file typed into the dialog; waits for the COD
// Exit status 0 when the step held, 1 with a line on stderr when it did not.
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>

namespace {

constexpr int kOpenButton = 0xE101;
constexpr int kFileNameCombo = 0x47C;  // the explorer-style dialog's file name box
constexpr int kFileNameEdit = 0x480;

std::wstring TitleOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

bool IsClock(const std::wstring& text)
{
    return text.size() == 8 && text[2] == L':' && text[5] == L':' && iswdigit(text[0]) && iswdigit(text[1]) &&
           iswdigit(text[3]) && iswdigit(text[4]) && iswdigit(text[6]) && iswdigit(text[7]);
}

struct Search {
    bool (*matches)(HWND, const void*);
    const void* what;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (IsWindowVisible(window) && search->matches(window, search->what)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window that matches, waiting up to ms for it.
HWND WaitFor(bool (*matches)(HWND, const void*), const void* what, int ms)
{
    for (int waited = 0; waited <= ms; waited += 100) {
        Search search{matches, what, nullptr};
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(100);
    }
    return nullptr;
}

bool HasClockTitle(HWND window, const void*)
{
    return IsClock(TitleOf(window));
}

bool HasTitle(HWND window, const void* title)
{
    return TitleOf(window) == static_cast<const wchar_t*>(title);
}

bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    return std::wstring(cls) == name;
}

bool IsDialogOtherThan(HWND window, const void* main)
{
    return window != static_cast<HWND>(const_cast<void*>(main)) && IsClass(window, L"#32770");
}

int Fail(const char* what)
{
    std::fprintf(stderr, "window_check: %s\n", what);
    return 1;
}

HWND MainWindow()
{
    return WaitFor(HasClockTitle, nullptr, 15000);
}

int CheckTitle()
{
    HWND main = MainWindow();
    if (!main)
        return Fail("no window with a clock in its title");
    std::printf("title %ls\n", TitleOf(main).c_str());
    return 0;
}

bool IsMenuWindow(HWND window, const void*)
{
    return IsClass(window, L"#32768");
}

void PressKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

int CheckAbout()
{
    HWND main = MainWindow();
    if (!main)
        return Fail("no main window");
    // Alt+Space: the system menu the system keeps for the window, with what the program appended.
    // Its last item is the About item; Up from the first reaches it, Enter chooses it.
    SetForegroundWindow(main);
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    if (!WaitFor(IsMenuWindow, nullptr, 5000))
        return Fail("the system menu did not open");
    std::printf("system menu open\n");
    Sleep(1500);  // time for a screenshot
    PressKey(VK_UP);
    Sleep(200);
    PressKey(VK_RETURN);
    HWND about = WaitFor(HasTitle, L"About QK6120 manager", 5000);
    if (!about)
        return Fail("the About box did not open from the system menu's last item");
    std::printf("about box open\n");
    Sleep(1500);  // time for a screenshot
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (int waited = 0; IsWindow(about) && waited < 5000; waited += 100)
        Sleep(100);
    if (IsWindow(about))
        return Fail("the About box did not close on OK");
    std::printf("about box closed\n");
    return 0;
}

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK VisitChild(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The control with that id anywhere under window: the system's dialog may nest its controls.
HWND Descendant(HWND window, int id)
{
    ChildSearch search{id, nullptr};
    EnumChildWindows(window, VisitChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int CheckOpen(const wchar_t* hexPath)
{
    HWND main = MainWindow();
    if (!main)
        return Fail("no main window");
    PostMessageW(GetDlgItem(main, kOpenButton), BM_CLICK, 0, 0);
    HWND dialog = WaitFor(IsDialogOtherThan, main, 10000);
    if (!dialog)
        return Fail("no open-file dialog");
    std::printf("file dialog: %ls\n", TitleOf(dialog).c_str());
    // The name box is an edit inside a combo box, inside an extended combo box on some systems.
    HWND name = Descendant(dialog, kFileNameCombo);
    for (const wchar_t* inner : {L"ComboBox", L"Edit"})
        if (HWND child = name ? FindWindowExW(name, nullptr, inner, nullptr) : nullptr)
            name = child;
    if (name && !IsClass(name, L"Edit"))
        name = nullptr;
    if (!name)
        name = Descendant(dialog, kFileNameEdit);
    if (!name)
        return Fail("the file dialog has no file name box");
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(hexPath));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    std::wstring cod(hexPath);
    cod.replace(cod.size() - 3, 3, L"cod");
    for (int waited = 0; waited < 15000; waited += 100) {
        if (GetFileAttributesW(cod.c_str()) != INVALID_FILE_ATTRIBUTES && !IsWindow(dialog)) {
            Sleep(500);  // the handler closes the file before it returns
            std::printf("written %ls\n", cod.c_str());
            return 0;
        }
        Sleep(100);
    }
    return Fail("no COD image appeared");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring step = argc > 1 ? argv[1] : L"";
    if (step == L"title")
        return CheckTitle();
    if (step == L"about")
        return CheckAbout();
    if (step == L"open" && argc > 2)
        return CheckOpen(argv[2]);
    std::fprintf(stderr, "usage: window_check title | about | open FILE.hex\n");
    return 2;
}
