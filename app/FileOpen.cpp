// "Открыть": a HEX source becomes the BIN image (through the library) and then the COD image.
#include "ManagerDlg.h"

#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Prompts.h"

namespace {

LPCTSTR FailureText(CodFileResult result)
{
    switch (result) {
    case CodFileResult::BinNotOpened:
        return "File open error";
    case CodFileResult::ReadFailed:
        return "File read error";
    case CodFileResult::CodNotCreated:
        return "File open error for writing";
    default:
        return "File write error";
    }
}

}  // namespace

void CManagerDlg::OnFileOpen()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|");
    dlg.DoModal();
    const CString path = dlg.GetPathName();

    Convert(path);

    const CodFileResult result = WriteCodFile(ImagePath(path, "bin"), ImagePath(path, "cod"));
    if (result != CodFileResult::Written) {
        AfxMessageBox(FailureText(result));
        return;
    }
    UpdateData(FALSE);
}
