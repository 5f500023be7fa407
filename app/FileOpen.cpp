// "Открыть": a HEX source becomes the BIN image (through the library) and then the COD image.
#include "ManagerDlg.h"

#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Prompts.h"

void CManagerDlg::OnFileOpen()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|");
    dlg.DoModal();
    const CString path = dlg.GetPathName();

    Convert(path);
    // The library has told the user why it made no image; a BIN image of that name left by an
    // earlier run is not this source's and must not become its COD image.
    if (!converter.m_bImageWritten)
        return;

    const CString failure = WriteCodFile(path, converter.m_strImagePath);
    if (!failure.IsEmpty()) {
        AfxMessageBox(failure);
        return;
    }
    UpdateData(FALSE);
}
