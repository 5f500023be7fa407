// The system's window calls, behind plain C++ types. The binding's files that include <windows.h>
// (System*.cpp) cannot include the framework's headers, which name HWND, RECT, DWORD and the
// message numbers themselves; the framework's side of the binding calls these instead. Texts are
// UTF-8 on this side of the line and UTF-16 on the system's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

using Window = void*;  // the system's HWND
using Icon = void*;    // the system's HICON
using Bitmap = void*;  // the system's HBITMAP
using Dc = void*;      // the system's HDC

// Called for each message of the framework's own kinds (commands, system commands, timers,
// painting, destruction, the drag icon) that the system sends a dialog, and for WM_INITDIALOG.
// Returns true when the framework handled it, with the message's result in result.
using DialogHandler = bool (*)(void* context, Window window, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam, std::intptr_t& result);
void SetDialogHandler(DialogHandler handler);

// Loads the common controls (date picker, progress bar); once, before the first dialog.
void InitControls();

// Creates a modeless dialog from an in-memory template (DLGTEMPLATE, WORD-aligned); context
// comes back with each message. nullptr when the system refuses the template.
Window CreateDialogFromTemplate(const std::vector<std::uint16_t>& dialogTemplate, Window owner, void* context);
Window DialogItem(Window dialog, unsigned id);
void Destroy(Window window);

// Sends a message; text messages (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, CB_ADDSTRING,
// CB_GETLBTEXT, CB_GETLBTEXTLEN) take and give UTF-8, their lengths counted in its bytes.
std::intptr_t Send(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

bool Show(Window window, int command);    // whether it was visible before
bool Enable(Window window, bool enable);  // whether it was disabled before
bool IsEnabled(Window window);
bool IsVisible(Window window);
bool IsMinimized(Window window);
void ClientSize(Window window, int& width, int& height);
void Focus(Window window);
bool SetTimer(Window window, std::uintptr_t id, unsigned periodMs);
bool KillTimer(Window window, std::uintptr_t id);
bool AppendSystemMenu(Window window, unsigned flags, std::uintptr_t id, const std::string& text);
int Metric(int index);

// Waits for the next message of the thread and dispatches it (dialog keys first); false when it
// was WM_QUIT, which is posted again for the loop outside.
bool DispatchNext();
void DispatchPending();
void Wake();  // a message for the waiting loop to see
void Quit(int code);

// 32-bit pixels, 0xAARRGGBB, row by row from the top.
Icon CreateIconImage(int width, int height, const std::vector<std::uint32_t>& pixels);
Bitmap CreateBitmapImage(int width, int height, const std::vector<std::uint32_t>& pixels);
void SetStaticBitmap(Window control, Bitmap bitmap);

// Painting: the device context while WM_PAINT is handled.
struct Paint;
Paint* BeginPaint(Window window);
void EndPaint(Paint* paint);
Dc PaintDc(const Paint* paint);
bool DrawIcon(Dc dc, int x, int y, Icon icon);

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type);
// filter in the "Name|pattern|Name|pattern|" form, handed to the system as written.
bool OpenFileName(const std::string& filter, std::uint32_t flags, std::string& path);

// The help text in a window of its own (one at a time); CloseHelp ends it.
void ShowHelp(const std::string& title, const std::string& text);
void CloseHelp();

}  // namespace w32

namespace w32 {

// The child windows of a dialog in the order they were made, which is the template's.
std::vector<Window> Children(Window dialog);

}  // namespace w32
