// "Запись": a COD image chosen by the user goes into the device, with the progress window up.
#include "device/FirmwareImage.h"
#include "device/WriteCommand.h"

#include "ManagerDlg.h"
#include "ProgressDlg.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Wnd.h"

void CManagerDlg::OnWrite()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Код V6120(6120*.cod)|6120*.cod|All files (*.*)|*.*|");
    dlg.DoModal();
    CFile file;
    if (!file.Open(dlg.GetPathName(), CFile::modeRead)) {
        AfxMessageBox("File open error", MB_OK);
        return;
    }
    if (!HoldsFirmwareImage(file)) {
        AfxMessageBox("Файл не является образом прошивки", MB_OK);
        return;
    }

    // From here to the last block's reply the line is the writer's: poll ticks stay off it.
    m_bLineBusy = TRUE;
    FlushFileBuffers(m_hComm);
    // A line that never falls silent holds the drain for its whole bound: the window is kept
    // painted meanwhile, and takes no input, as under the progress window.
    EnableWindow(FALSE);
    DrainInput(m_hComm, AfxDispatchPendingMessages);
    EnableWindow(TRUE);
    const FirmwareImage image = LoadFirmwareImage(file);
    file.Close();

    // Without its window the write still goes on; nothing touches a window that is not there.
    const bool progressShown = m_pProgress && m_pProgress->Create(nullptr);
    if (progressShown) {
        m_pProgress->ShowWindow(SW_SHOW);
        m_pProgress->SetWindowText("Запись...");
        m_pProgress->SetBarRange(0, kBlockCount - 1);
    }
    auto closeProgress = [&] {
        if (progressShown)
            m_pProgress->DestroyWindow();
    };

    WriteEvents events;
    events.beforeBlock = [&](int block) {
        if (progressShown && m_pProgress->m_hWnd)
            m_pProgress->SetBarPos(block);
    };
    const WriteResult result = WriteImage(m_hComm, image.header, image.Blocks(), events);
    m_bLineBusy = FALSE;

    switch (result.outcome) {
    case WriteOutcome::NoAnswer:
        AfxMessageBox("Прибор не отвечает. Проверьте все соединения.", MB_OK);
        closeProgress();
        break;
    case WriteOutcome::Rejected:
    case WriteOutcome::Unmatched:
    case WriteOutcome::Interrupted: {
        // A byte where no reply could be leaves the device's answers unmatched to the blocks: the
        // write failed at the block where it was seen, as surely as a rejected one.
        CString failure;
        failure.Format("Запись провалена на %i блоке", result.block);
        closeProgress();
        AfxMessageBox(failure, MB_OK);
        break;
    }
    case WriteOutcome::Completed:
        AfxMessageBox("Запись успешно завершена", MB_ICONINFORMATION);
        FlushFileBuffers(m_hComm);
        closeProgress();
        UpdateData(FALSE);
        break;
    }
}
