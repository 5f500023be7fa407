// The help window: a window of its own with the help text in a read-only edit control.
#include "System.h"

#include "platform/afx/SystemWin32.h"

#include <windows.h>

namespace w32 {

namespace {

// Class name registered once for the help window; kTextId is the edit control's child id, by which
// HelpProc finds the edit again.
constexpr wchar_t kHelpClass[] = L"KovraHelpWindow";
constexpr int kTextId = 100;

// The one help window, or null when none exists; WM_DESTROY resets it, so a closed window is made
// anew by the next ShowHelp.
HWND g_help = nullptr;

LRESULT CALLBACK HelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // lParam carries the new client width and height, and the edit is stretched to fill the
        // whole client area. A WM_SIZE can come before the edit exists, hence the null check.
        if (HWND text = GetDlgItem(window, kTextId))
            MoveWindow(text, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        if (g_help == window)
            g_help = nullptr;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterHelpClass()
{
    // The class is registered at most once per process; a failure is cached too, and ShowHelp then
    // does nothing on every later call.
    static const bool registered = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = HelpProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        cls.lpszClassName = kHelpClass;
        return RegisterClassExW(&cls) != 0;
    }();
    return registered;
}

}  // namespace

void ShowHelp(const std::string& title, const std::string& text)
{
    // An existing window is only shown and brought forward: the title and text passed on this call
    // are not applied to it.
    if (!g_help && RegisterHelpClass()) {
        const std::wstring wideTitle = afx_win32::Utf16(title);
        g_help = CreateWindowExW(0, kHelpClass, wideTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 560, 520, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!g_help)
            return;
        // The edit control wants Windows line ends.
        std::string lines;
        // Each LF gets a CR put before it, so every line break in the text becomes CR LF.
        for (char ch : text) {
            if (ch == '\n')
                lines += '\r';
            lines += ch;
        }
        const std::wstring wideText = afx_win32::Utf16(lines);
        RECT client{};
        GetClientRect(g_help, &client);
        HWND edit =
            CreateWindowExW(0, L"EDIT", wideText.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                            client.right, client.bottom, g_help, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                            GetModuleHandleW(nullptr), nullptr);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    }
    if (g_help) {
        ShowWindow(g_help, SW_SHOW);
        SetForegroundWindow(g_help);
    }
}

void CloseHelp()
{
    if (g_help)
        DestroyWindow(g_help);
}

}  // namespace w32
