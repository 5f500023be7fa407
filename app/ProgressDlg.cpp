/*
 * Runs the progress window. Create disables the owner and remembers it. SetBarRange and SetBarPos
 * keep the bar and the percentage label in step, and DestroyWindow gives the owner its input back
 * before closing. The range is kept in members as well as in the bar, so a range set before the
 * window exists is still applied by OnInitDialog.
 */
#include "ProgressDlg.h"

#include "platform/afx/DataExchange.h"
#include "res/resource.h"

#include <climits>
#include <cstdint>

int ProgressPercent(int pos, int lower, int upper)
{
    // Equal bounds would divide by zero.
    if (upper == lower)
        return 100;
    // 32-bit arithmetic that wraps as the platform's does, without undefined overflow.
    const auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(upper) - static_cast<std::uint32_t>(lower));
    // For example, pos 37 in 0..63 scales to 3700, and 3700 / 63 truncates to 58.
    const auto scaled =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(pos) - static_cast<std::uint32_t>(lower)) * 100u);
    // INT_MIN / -1 is the one quotient that overflows int; its wrapped value is INT_MIN, so
    // INT_MIN % 100 is given directly.
    if (span == -1 && scaled == INT_MIN)
        return INT_MIN % 100;
    const int r = scaled / span;
    // Only an exact 100 stays; pos 25 in 0..10 gives 250, shown as 50, and -130 gives -30.
    return r == 100 ? r : r % 100;
}

CProgressDlg::CProgressDlg(UINT captionId) : m_captionId(captionId ? captionId : IDS_PROGRESS_TITLE) {}

CProgressDlg::~CProgressDlg()
{
    // Going through this class's DestroyWindow re-enables the owner before the window goes.
    if (m_hWnd)
        CProgressDlg::DestroyWindow();
}

const AFX_MSGMAP* CProgressDlg::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CDialog::GetThisMessageMap(), {}};
    return &map;
}

BOOL CProgressDlg::Create(CWnd* pOwner)
{
    CWnd* owner = GetSafeOwner(pOwner);
    if (owner && owner->IsWindowEnabled()) {
        owner->EnableWindow(FALSE);
        m_ownerDisabled = TRUE;
    }
    // The owner is disabled before the window is made.
    const BOOL created = CDialog::Create(IDD_PROGRESS, pOwner);
    // The owner is remembered after the base Create, so RestoreOwner re-enables the very window
    // that was disabled.
    m_pParentWnd = owner;
    if (!created) {
        // No DestroyWindow follows a failed Create, so the owner gets its input back here.
        RestoreOwner();
        return FALSE;
    }
    return TRUE;
}

void CProgressDlg::RestoreOwner()
{
    if (m_ownerDisabled && m_pParentWnd)
        m_pParentWnd->EnableWindow(TRUE);
    m_ownerDisabled = FALSE;
}

BOOL CProgressDlg::DestroyWindow()
{
    RestoreOwner();
    return CDialog::DestroyWindow();
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_bar);
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // PBM_SETRANGE packs each bound into 16 bits, so the range shown is exact only for bounds in
    // 0..65535.
    m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<unsigned>(m_lower), static_cast<unsigned>(m_upper)));
    m_bar.SetStep(m_step);
    m_bar.SetPos(m_lower);
    CString caption;
    caption.LoadString(m_captionId);
    SetWindowText(caption);
    return TRUE;
}

void CProgressDlg::SetBarRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    if (m_bar.m_hWnd)
        m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<unsigned>(lower), static_cast<unsigned>(upper)));
}

int CProgressDlg::SetBarPos(int pos)
{
    DispatchPending();
    // The window is checked after the messages are dispatched; with no window the call only
    // dispatches and returns 0.
    if (!m_hWnd)
        return 0;
    const int previous = m_bar.SetPos(pos);
    ShowPercent(pos);
    return previous;
}

void CProgressDlg::DispatchPending()
{
    AfxDispatchPendingMessages();
}

void CProgressDlg::ShowPercent(int pos)
{
    CWnd* percent = GetDlgItem(IDC_PERCENT);
    if (!percent)
        return;
    CString text;
    text.Format("%d%c", ProgressPercent(pos, m_lower, m_upper), '%');
    CString shown;
    percent->GetWindowText(shown);
    // Only a changed text is set, so a step that leaves the percentage alone repaints nothing.
    if (shown.Compare(text) != 0)
        percent->SetWindowText(text);
}

// Neither closes the window: the operation it shows runs on.
void CProgressDlg::OnOK() {}

void CProgressDlg::OnCancel()
{
    // Only the request is recorded; the running operation must read m_cancelRequested itself.
    m_cancelRequested = TRUE;
}
