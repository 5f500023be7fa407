// CDialog over the Qt binding: windows from templates, the modal loop, the dialog manager's
// commands.
#include "AfxWindow.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DialogMap.h"
#include "platform/afx/WinApp.h"

#include <QEventLoop>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace {

// A message map entry for a control the template does not have is a mistake in the program:
// say so when the window is made, not when the click never arrives.
void CheckMapAgainstTemplate(const CDialog& dialog, const AfxWindow& window)
{
    if (const auto missing =
            AfxControlMissingFromTemplate(dialog, [&window](UINT id) { return window.Child(id) != nullptr; })) {
        std::fprintf(stderr, "dialog %u: message map names control %u, which the template lacks\n", window.id,
                     *missing);
        std::abort();
    }
}

// The Help button shows only when someone handles its command, as the platform's framework does.
void HideUnhandledHelp(CDialog& dialog, AfxWindow& window)
{
    AfxWindow* help = window.Child(ID_HELP);
    if (help && help->widget && !AfxCommandIsHandled(dialog, ID_HELP))
        help->widget->hide();
}

void FocusFirstTabStop(AfxWindow& window)
{
    for (const auto& child : window.children) {
        if ((child->style & WS_TABSTOP) && child->widget && !child->widget->isHidden() && child->widget->isEnabled()) {
            child->widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace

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
    if (!window)
        return FALSE;
    m_hWnd = window;
    CheckMapAgainstTemplate(*this, *window);
    HideUnhandledHelp(*this, *window);
    const BOOL focusFirst = OnInitDialog();
    // OnInitDialog may have ended or destroyed the window already.
    if (m_hWnd == window && window->widget && (window->style & WS_VISIBLE)) {
        window->widget->show();
        if (focusFirst)
            FocusFirstTabStop(*window);
    }
    return m_hWnd == window;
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
    if (m_running && m_hWnd && m_hWnd->widget && m_hWnd->widget->isHidden()) {
        m_hWnd->widget->show();
        FocusFirstTabStop(*m_hWnd);
    }
    if (m_running) {
        QEventLoop loop;
        QPointer<QEventLoop> guard(&loop);
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    if (disableOwner)
        owner->EnableWindow(TRUE);
    if (m_hWnd && m_hWnd->widget)
        m_hWnd->widget->hide();
    DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_running = false;
    if (m_loop)
        m_loop->quit();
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
