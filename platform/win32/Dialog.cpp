// CDialog over the system's dialog manager: windows from the templates, the framework's messages
// routed to the maps, the modal loop.
#include "AfxWindow.h"
#include "DialogTemplate.h"

#include "platform/afx/DialogMap.h"
#include "platform/afx/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

std::vector<std::unique_ptr<AfxWindow>>& TopLevels()
{
    static std::vector<std::unique_ptr<AfxWindow>> windows;
    return windows;
}

// Records of windows destroyed while a handler of theirs may still run; let go when no handler
// does.
std::vector<std::unique_ptr<AfxWindow>>& Released()
{
    static std::vector<std::unique_ptr<AfxWindow>> windows;
    return windows;
}

int g_handlerDepth = 0;

void DetachTree(AfxWindow* window)
{
    for (auto& child : window->children)
        DetachTree(child.get());
    if (window->wnd && window->wnd->m_hWnd == window)
        window->wnd->m_hWnd = nullptr;
    if (window->temporary)
        window->temporary->m_hWnd = nullptr;
    window->wnd = nullptr;
    window->system = nullptr;
}

void SyncSystemMenu(AfxWindow& window)
{
    const auto& items = window.systemMenu.Items();
    for (; window.menuItemsShown < items.size(); ++window.menuItemsShown) {
        const CMenu::Item& item = items[window.menuItemsShown];
        w32::AppendSystemMenu(window.system, item.flags, item.id, item.text.str());
    }
}

// The controls as the system made them from the template, in its order.
void AttachControls(AfxWindow& window)
{
    const std::vector<w32::Window> made = w32::Children(window.system);
    const auto& items = window.dialogTemplate->items;
    for (std::size_t i = 0; i < items.size() && i < made.size(); ++i) {
        auto control = std::make_unique<AfxWindow>();
        control->id = items[i].id;
        control->style = items[i].style;
        control->system = made[i];
        control->parent = &window;
        if ((items[i].style & SS_TYPEMASK) == SS_BITMAP && std::string_view(items[i].windowClass) == "STATIC")
            if (const AfxBitmapEntry* bitmap = AfxFindBitmap(items[i].imageId))
                w32::SetStaticBitmap(made[i], AfxBitmapImage(bitmap->image));
        window.children.push_back(std::move(control));
    }
}

BOOL InitDialog(AfxWindow& window, CDialog& dialog)
{
    AttachControls(window);
    // A map entry for a control the template does not have is a mistake in the program: say so
    // when the window is made, not when the click never arrives.
    if (const auto missing =
            AfxControlMissingFromTemplate(dialog, [&window](UINT id) { return window.Child(id) != nullptr; })) {
        std::fprintf(stderr, "dialog %u: message map names control %u, which the template lacks\n", window.id,
                     *missing);
        std::abort();
    }
    if (AfxWindow* help = window.Child(ID_HELP); help && !AfxCommandIsHandled(dialog, ID_HELP))
        w32::Show(help->system, SW_HIDE);
    const BOOL focusFirst = dialog.OnInitDialog();
    if (dialog.m_hWnd == &window)
        SyncSystemMenu(window);
    return focusFirst;
}

bool HandleDialogMessage(void* context, w32::Window system, unsigned message, std::uintptr_t wParam,
                         std::intptr_t lParam, std::intptr_t& result)
{
    auto* window = static_cast<AfxWindow*>(context);
    if (!window->wnd)
        return false;
    ++g_handlerDepth;
    if (message == WM_INITDIALOG) {
        window->system = system;
        result = InitDialog(*window, static_cast<CDialog&>(*window->wnd));
    } else {
        SyncSystemMenu(*window);
        window->handling.push_back({message, wParam, lParam, false});
        const LRESULT answer = window->wnd->WindowProc(message, wParam, lParam);
        const bool passOn = window->handling.back().passOn;
        window->handling.pop_back();
        result = message == WM_QUERYDRAGICON
                     ? reinterpret_cast<std::intptr_t>(AfxSystemIcon(reinterpret_cast<HICON>(answer), true))
                     : answer;
        if (passOn)
            result = 0;
        if (--g_handlerDepth == 0)
            Released().clear();
        return !passOn;
    }
    if (--g_handlerDepth == 0)
        Released().clear();
    return true;
}

w32::Window SystemWindowOf(CWnd* wnd)
{
    return wnd && wnd->m_hWnd ? wnd->m_hWnd->system : nullptr;
}

}  // namespace

AfxWindow* AfxCreateDialogWindow(UINT templateId, CDialog* dialog, CWnd* owner)
{
    const AfxDialogTemplate* tmpl = AfxFindDialog(templateId);
    if (!tmpl)
        return nullptr;
    w32::SetDialogHandler(HandleDialogMessage);
    auto record = std::make_unique<AfxWindow>();
    record->isDialog = true;
    record->id = templateId;
    record->style = tmpl->style;
    record->wnd = dialog;
    record->dialogTemplate = tmpl;
    AfxWindow* window = record.get();
    TopLevels().push_back(std::move(record));
    dialog->m_hWnd = window;
    if (!w32::CreateDialogFromTemplate(BuildDialogTemplate(*tmpl), SystemWindowOf(owner), window)) {
        AfxDestroyWindow(window);
        return nullptr;
    }
    return window;
}

void AfxDestroyWindow(AfxWindow* window)
{
    auto& windows = TopLevels();
    auto it = std::find_if(windows.begin(), windows.end(), [window](const auto& w) { return w.get() == window; });
    if (it == windows.end())
        return;
    std::unique_ptr<AfxWindow> owned = std::move(*it);
    windows.erase(it);
    // WM_DESTROY reaches the map while the object is still attached.
    if (owned->system)
        w32::Destroy(owned->system);
    DetachTree(owned.get());
    if (g_handlerDepth > 0)
        Released().push_back(std::move(owned));
}

const AFX_MSGMAP* CDialog::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        ON_COMMAND(IDOK, &CDialog::OnOK),
        ON_COMMAND(IDCANCEL, &CDialog::OnCancel),
    };
    static const AFX_MSGMAP map{CWnd::GetThisMessageMap(), entries};
    return &map;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

CWnd* CDialog::GetSafeOwner(CWnd* parent)
{
    if (parent)
        return parent;
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd ? app->m_pMainWnd : nullptr;
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent)
{
    AfxWindow* window = AfxCreateDialogWindow(templateId, this, parent);
    // OnInitDialog may have ended or destroyed the window already.
    return window && m_hWnd == window;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(templateId, GetSafeOwner(parent));
}

int CDialog::DoModal()
{
    CWnd* owner = GetSafeOwner(m_pParentWnd);
    if (owner == this)
        owner = nullptr;
    m_running = true;
    m_result = -1;
    // The owner takes no input while its modal dialog runs.
    const bool disableOwner = owner && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    if (!CreateFromTemplate(m_templateId, owner)) {
        if (disableOwner)
            owner->EnableWindow(TRUE);
        return -1;
    }
    // A modal dialog shows when its loop starts, whether or not its template says visible.
    if (m_running && m_hWnd && !IsWindowVisible())
        ShowWindow(SW_SHOW);
    while (m_running && m_hWnd && w32::DispatchNext()) {
    }
    // Enabled again before this one goes, so that the system activates the owner, not another
    // program's window.
    if (disableOwner)
        owner->EnableWindow(TRUE);
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_running = false;
    w32::Wake();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
