/*
 * Sets up and paints the main window. The constructor clears the display fields. OnInitDialog adds
 * the About entry to the system menu, puts the remembered port into the list, opens that port,
 * creates the progress window object and starts the poll timer. OnDestroy stores the list's
 * selection back into the profile. DoDataExchange ties the controls to the display fields, so
 * UpdateData(FALSE) after a tick or a command shows the fields and UpdateData(TRUE) reads them
 * back. While the window is minimised, OnPaint draws the icon itself, centred in the client area.
 */
#include "ManagerDlg.h"

#include "AboutDlg.h"
#include "IconLayout.h"
#include "ProgressDlg.h"
#include "PortList.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/Dc.h"
#include "platform/afx/Menu.h"
#include "platform/afx/WinApp.h"
#include "res/resource.h"

namespace {
// OnTimer makes one status exchange per tick while the line is free, so each of the four queries
// comes round every fourth tick, about every 1200 ms at this period.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriodMs = 300;
}  // namespace

CManagerDlg::CManagerDlg(CWnd* pParent) : CDialog(IDD_MANAGER_DIALOG, pParent)
{
    m_strVersion = "";
    m_strVoltage = "";
    m_strInfo = "";
    m_strT1 = "";
    m_strT2 = "";
    m_strT3 = "";
    m_strT4 = "";
    m_bFlag1 = FALSE;
    m_bFlag2 = FALSE;
    m_bFlag3 = FALSE;
    m_bFlag4 = FALSE;
    // One icon serves as the large and small window icon, as the drag icon and as the picture
    // drawn while minimised.
    m_hIcon = AfxLoadIcon(IDR_MAINFRAME);
}

CManagerDlg::~CManagerDlg()
{
    // The progress object is made in OnInitDialog; its destructor destroys a window still up, and
    // a null pointer, when the dialog never initialised, deletes nothing.
    delete m_pProgress;
    if (m_hComm != INVALID_HANDLE_VALUE)
        CloseHandle(m_hComm);
}

const AFX_MSGMAP* CManagerDlg::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        ON_WM_SYSCOMMAND(&CManagerDlg::OnSysCommand),
        ON_WM_DESTROY(&CManagerDlg::OnDestroy),
        ON_WM_PAINT(&CManagerDlg::OnPaint),
        ON_WM_QUERYDRAGICON(&CManagerDlg::OnQueryDragIcon),
        ON_WM_TIMER(&CManagerDlg::OnTimer),
        ON_CBN_SELCHANGE(IDC_PORT, &CManagerDlg::OnSelchangePort),
        ON_BN_CLICKED(IDC_SAVE, &CManagerDlg::OnSave),
        ON_BN_CLICKED(IDC_TEST, &CManagerDlg::OnTest),
        ON_BN_CLICKED(IDC_WRITE, &CManagerDlg::OnWrite),
        ON_BN_CLICKED(ID_FILE_OPEN, &CManagerDlg::OnFileOpen),
        ON_BN_CLICKED(IDC_EXIT, &CManagerDlg::OnExit),
    };
    static const AFX_MSGMAP map{CDialog::GetThisMessageMap(), entries};
    return &map;
}

void CManagerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ARCHIVE_DATE, m_ctlArchiveDate);
    DDX_Control(pDX, IDC_BATTERY, m_ctlBattery);
    DDX_Control(pDX, IDC_WRITE, m_btnWrite);
    DDX_Control(pDX, IDC_PORT, m_cmbPort);
    DDX_Text(pDX, IDC_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_VOLTAGE, m_strVoltage);
    DDX_Text(pDX, IDC_INFO, m_strInfo);
    DDX_Text(pDX, IDC_T1, m_strT1);
    DDX_Text(pDX, IDC_T2, m_strT2);
    DDX_Text(pDX, IDC_T3, m_strT3);
    DDX_Text(pDX, IDC_T4, m_strT4);
    DDX_Check(pDX, IDC_FLAG1, m_bFlag1);
    DDX_Check(pDX, IDC_FLAG2, m_bFlag2);
    DDX_Check(pDX, IDC_FLAG3, m_bFlag3);
    DDX_Check(pDX, IDC_FLAG4, m_bFlag4);
}

BOOL CManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The profile's index selects the list entry and fills m_strPort, which OpenPort on the next
    // lines opens, so this must come first.
    RestorePortChoice(m_cmbPort, m_strPort, AfxGetApp()->GetProfileInt(kPortSection, kPortEntry, kDefaultPortIndex));
    // The battery reading is put into this bar unscaled, so the range matches the raw values
    // QueryBattery returns.
    m_ctlBattery.SetRange(0, 1024);
    OpenPort();
    // Only the object is made here; OnWrite creates and destroys its window around each write, and
    // a caption id of 0 takes the default title.
    m_pProgress = new CProgressDlg(0);
    if (m_bServiceMode)
        ShowServiceCommands();

    // The poll starts last, once the port is open and the controls are bound.
    SetTimer(kPollTimer, kPollPeriodMs, nullptr);
    return TRUE;
}

void CManagerDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The system uses the low four bits of a system command id, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CManagerDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    // For example, a 36 x 36 client and a 32 x 32 icon give (36 - 32 + 1) / 2 = 2 on both axes.
    const POINT origin = IconOrigin(rect, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    dc.DrawIcon(origin.x, origin.y, m_hIcon);
}

HCURSOR CManagerDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CManagerDlg::OnDestroy()
{
    UpdateData(TRUE);
    // With nothing selected, GetCurSel stores -1, and restoring -1 next time selects nothing.
    AfxGetApp()->WriteProfileInt(kPortSection, kPortEntry, m_cmbPort.GetCurSel());
    WinHelp(0L, HELP_QUIT);
    CDialog::OnDestroy();
}

void CManagerDlg::ShowServiceCommands()
{
    // An id the template lacks is skipped, so only commands that exist are shown.
    for (UINT id : {IDC_TEST, IDC_WRITE, IDC_EXIT})
        if (CWnd* command = GetDlgItem(static_cast<int>(id)))
            command->ShowWindow(SW_SHOW);
}

// The archive is not built yet: its buttons do nothing.
void CManagerDlg::OnSave() {}

void CManagerDlg::OnExit() {}
