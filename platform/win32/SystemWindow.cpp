// Dialogs, controls, the message loop and timers over USER32 and COMCTL32.
#include "System.h"

#include "platform/afx/SystemWin32.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

namespace w32 {

namespace {

// The single handler DialogProc forwards to; null until SetDialogHandler is called, and while it
// is null no message reaches the framework.
DialogHandler g_handler = nullptr;

// The messages the framework's maps can bind; the dialog manager keeps every other.
bool FrameworkMessage(UINT message)
{
    // Every message not listed returns false, so DialogProc answers FALSE and the dialog manager
    // does its default work.
    switch (message) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:
    case WM_PAINT:
    case WM_QUERYDRAGICON:
    case WM_DESTROY:
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam of WM_INITDIALOG is the context given to CreateDialogIndirectParamW; storing it in
    // GWLP_USERDATA first lets this same call and every later one read it back. Messages that
    // arrive before WM_INITDIALOG find no context and get the default.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    void* context = reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Cleared after the read, so no message after the window's last one can reach a context that
    // may already be gone.
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!context || !g_handler || (message != WM_INITDIALOG && !FrameworkMessage(message)))
        return FALSE;
    std::intptr_t result = 0;
    if (!g_handler(context, window, message, wParam, lParam, result))
        return FALSE;
    // These give their result as the procedure's own; every other through DWLP_MSGRESULT.
    if (message == WM_INITDIALOG || message == WM_QUERYDRAGICON)
        return result;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

std::wstring WindowTextOf(HWND window)
{
    // GetWindowTextLengthW can report more than the text's real length, so the buffer gets that
    // plus one for the terminator and is then cut to what GetWindowTextW actually copied.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// The item's text, or nothing when the index is outside the list.
bool ListText(HWND combo, WPARAM index, std::string& text)
{
    // Both the length and the copy count UTF-16 units; CB_ERR from the length means the index is
    // outside the list, and text is then left unchanged.
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return false;
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    text = afx_win32::Utf8(wide);
    return true;
}

std::wstring Wide(std::intptr_t lParam)
{
    // A null lParam is sent as an empty text rather than dereferenced.
    return afx_win32::Utf16(lParam ? reinterpret_cast<const char*>(lParam) : "");
}

HBITMAP DibSection(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the pixels come
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The copy takes pixels.size() entries, so pixels is expected to hold exactly width times
    // height values; in this top-down DIB the first value lands on the top-left pixel.
    if (bitmap && bits)
        std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

}  // namespace

void SetDialogHandler(DialogHandler handler)
{
    g_handler = handler;
}

void InitControls()
{
    // These classes cover the date picker and progress bars named in the dialog templates, plus
    // the standard controls.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_DATE_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

Window CreateDialogFromTemplate(const std::vector<std::uint16_t>& dialogTemplate, Window owner, void* context)
{
    // The system wants the template DWORD-aligned; a vector's storage is.
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                      static_cast<HWND>(owner), DialogProc, reinterpret_cast<LPARAM>(context));
}

Window DialogItem(Window dialog, unsigned id)
{
    return GetDlgItem(static_cast<HWND>(dialog), static_cast<int>(id));
}

void Destroy(Window window)
{
    DestroyWindow(static_cast<HWND>(window));
}

std::intptr_t Send(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const HWND hwnd = static_cast<HWND>(window);
    switch (message) {
    case WM_SETTEXT: {
        const std::wstring text = Wide(lParam);
        return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case WM_GETTEXTLENGTH:
        return static_cast<std::intptr_t>(afx_win32::Utf8(WindowTextOf(hwnd)).size());
    case WM_GETTEXT: {
        // wParam is the buffer's size in bytes, terminator included.
        if (wParam == 0)
            return 0;
        const std::string text = afx_win32::Utf8(WindowTextOf(hwnd));
        // Example: wParam 5 and the text "hello" copy 4 bytes, write the terminator at index 4 and
        // return 4.
        const std::size_t n = std::min<std::size_t>(wParam - 1, text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<std::intptr_t>(n);
    }
    case CB_ADDSTRING: {
        const std::wstring text = Wide(lParam);
        return SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case CB_GETLBTEXTLEN: {
        std::string text;
        // The length must be that of the UTF-8 text, which can differ from the system's UTF-16
        // count, so the item's text is read whole to measure it.
        return ListText(hwnd, wParam, text) ? static_cast<std::intptr_t>(text.size()) : CB_ERR;
    }
    case CB_GETLBTEXT: {
        // The caller's buffer holds CB_GETLBTEXTLEN bytes and the terminator.
        std::string text;
        if (!ListText(hwnd, wParam, text))
            return CB_ERR;
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<std::intptr_t>(text.size());
    }
    default:
        return SendMessageW(hwnd, message, wParam, lParam);
    }
}

bool Show(Window window, int command)
{
    // ShowWindow's return is the previous visibility, not success.
    return ShowWindow(static_cast<HWND>(window), command) != 0;
}

bool Enable(Window window, bool enable)
{
    // EnableWindow returns nonzero when the window was disabled before the call.
    return EnableWindow(static_cast<HWND>(window), enable ? TRUE : FALSE) != 0;
}

bool IsEnabled(Window window)
{
    return IsWindowEnabled(static_cast<HWND>(window)) != 0;
}

bool IsVisible(Window window)
{
    return IsWindowVisible(static_cast<HWND>(window)) != 0;
}

bool IsMinimized(Window window)
{
    return IsIconic(static_cast<HWND>(window)) != 0;
}

void ClientSize(Window window, int& width, int& height)
{
    RECT rect{};
    GetClientRect(static_cast<HWND>(window), &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void Focus(Window window)
{
    SetFocus(static_cast<HWND>(window));
}

bool SetTimer(Window window, std::uintptr_t id, unsigned periodMs)
{
    // No timer procedure is given, so each tick comes as WM_TIMER to the window and through
    // DialogProc to the handler.
    return ::SetTimer(static_cast<HWND>(window), id, periodMs, nullptr) != 0;
}

bool KillTimer(Window window, std::uintptr_t id)
{
    return ::KillTimer(static_cast<HWND>(window), id) != 0;
}

bool AppendSystemMenu(Window window, unsigned flags, std::uintptr_t id, const std::string& text)
{
    // FALSE asks for the window's own copy of the system menu, which is then changed in place.
    HMENU menu = GetSystemMenu(static_cast<HWND>(window), FALSE);
    if (!menu)
        return false;
    // A separator ignores id and text.
    if (flags & MF_SEPARATOR)
        return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != 0;
    const std::wstring wide = afx_win32::Utf16(text);
    return AppendMenuW(menu, flags, id, wide.c_str()) != 0;
}

int Metric(int index)
{
    return GetSystemMetrics(index);
}

namespace {

void Dispatch(MSG& message)
{
    // The dialog manager's keys (Tab, Enter, Esc, Alt+Space) for whichever dialog is active.
    if (HWND active = GetActiveWindow(); active && IsDialogMessageW(active, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

bool DispatchNext()
{
    MSG message{};
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; either way a quit is posted again with
    // the message's wParam, so an enclosing loop sees it and ends too.
    if (got <= 0) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    Dispatch(message);
    return true;
}

void DispatchPending()
{
    MSG message{};
    // Returns as soon as the queue is empty, without waiting; a WM_QUIT met on the way is posted
    // again and stops the draining, leaving later messages queued.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

void Wake()
{
    // A thread message with no window: GetMessageW in DispatchNext returns for it, and dispatching
    // it does nothing.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Quit(int code)
{
    PostQuitMessage(code);
}

Icon CreateIconImage(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    // The mask marks the transparent pixels, for the places that draw without alpha.
    const int stride = ((width + 15) / 16) * 2;
    // Mask rows are padded to a multiple of 16 bits, as CreateBitmap expects: width 20 gives ((20
    // + 15) / 16) * 2 = 4 bytes per row, where 3 would hold the bits.
    std::vector<BYTE> mask(static_cast<std::size_t>(stride * height), 0);
    // A pixel whose alpha byte is 0 sets its mask bit, most significant bit first: x = 10 sets
    // 0x20 in the row's byte 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[static_cast<std::size_t>(y * width + x)] >> 24) == 0)
                mask[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = DibSection(width, height, pixels);
    info.hbmMask = CreateBitmap(width, height, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so they are freed here and the icon
    // alone goes back to the caller.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

Bitmap CreateBitmapImage(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return DibSection(width, height, pixels);
}

void SetStaticBitmap(Window control, Bitmap bitmap)
{
    SendMessageW(static_cast<HWND>(control), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

// Holds the PAINTSTRUCT between BeginPaint and EndPaint; allocated by BeginPaint and freed by
// EndPaint, which also accepts null.
struct Paint {
    HWND window;
    PAINTSTRUCT paint;
    HDC dc;
};

Paint* BeginPaint(Window window)
{
    auto* paint = new Paint{static_cast<HWND>(window), {}, nullptr};
    // The window is kept because EndPaint needs it along with the same PAINTSTRUCT.
    paint->dc = ::BeginPaint(paint->window, &paint->paint);
    return paint;
}

void EndPaint(Paint* paint)
{
    if (!paint)
        return;
    ::EndPaint(paint->window, &paint->paint);
    delete paint;
}

Dc PaintDc(const Paint* paint)
{
    return paint ? paint->dc : nullptr;
}

bool DrawIcon(Dc dc, int x, int y, Icon icon)
{
    return ::DrawIcon(static_cast<HDC>(dc), x, y, static_cast<HICON>(icon)) != 0;
}

}  // namespace w32

namespace w32 {

std::vector<Window> Children(Window dialog)
{
    std::vector<Window> children;
    // GW_CHILD gives the first child and GW_HWNDNEXT walks its siblings; the vector is empty when
    // the dialog has no children.
    for (HWND child = GetWindow(static_cast<HWND>(dialog), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

}  // namespace w32
