// "Открыть": a HEX source becomes the BIN image (through the library) and then the COD image.
#include "CodImage.h"

#include "app/ManagerDlg.h"
#include "hexconv/Trovix.h"
#include "platform/afx/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Prompts.h"

namespace {

// The path without its last three characters, followed by ext: where the library put the BIN
// image and where the COD image goes. A cancelled dialog's empty path names no image: the library
// made none of it, and "bin" alone would be whatever file of that name the current folder holds.
CString ImagePath(const CString& path, LPCTSTR ext)
{
    if (path.IsEmpty())
        return CString();
    return path.Left(path.GetLength() - static_cast<int>(Utf8TailBytes(path.str(), 3))) + ext;
}

// The 1-based position of the BIN image's last byte that is not 0xFF; FALSE when the image could
// not be read to its end.
BOOL MeasureData(CFile& bin, std::uint64_t& n)
{
    const std::uint64_t length = bin.GetLength();
    bin.SeekToBegin();
    n = 0;
    for (std::uint64_t i = 1; i <= length; ++i) {
        BYTE b;
        if (bin.Read(&b, 1) != 1)
            return FALSE;
        if (b != 0xFF)
            n = i;
    }
    return TRUE;
}

enum class CopyResult { Written, ReadFailed, WriteFailed };

// The key, then the first n bytes of the BIN image scrambled, one byte per call. Which side
// failed decides what the user is told.
CopyResult WriteScrambled(CFile& bin, CFile& cod, const CodKey& key, std::uint64_t n)
{
    if (!cod.Write(key.data(), static_cast<UINT>(key.size())))
        return CopyResult::WriteFailed;
    for (std::uint64_t j = 0; j < n; ++j) {
        BYTE b;
        if (bin.Read(&b, 1) != 1)
            return CopyResult::ReadFailed;
        const BYTE scrambled = ScrambleByte(b, key, static_cast<std::size_t>(j));
        if (!cod.Write(&scrambled, 1))
            return CopyResult::WriteFailed;
    }
    return CopyResult::Written;
}

}  // namespace

void CManagerDlg::OnFileOpen()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Sourse Files (*.hex)|*.hex|All files (*.*)|*.*|");
    dlg.DoModal();
    const CString path = dlg.GetPathName();

    Convert(path);

    CFile bin;
    if (!bin.Open(ImagePath(path, "bin"), CFile::modeRead)) {
        AfxMessageBox("File open error");
        return;
    }
    std::uint64_t n = 0;
    if (!MeasureData(bin, n)) {
        bin.Close();
        AfxMessageBox("File read error");
        return;
    }
    bin.SeekToBegin();
    const CodKey key = DrawCodKey();

    const CString codPath = ImagePath(path, "cod");
    CFile cod;
    if (!cod.Open(codPath, CFile::modeCreate | CFile::modeWrite)) {
        bin.Close();
        AfxMessageBox("File open error for writing");
        return;
    }
    CopyResult result = WriteScrambled(bin, cod, key, n);
    bin.Close();
    // What is still buffered goes out here, so a full disk may show only now.
    if (!cod.Close() && result == CopyResult::Written)
        result = CopyResult::WriteFailed;
    if (result != CopyResult::Written) {
        // A COD image cut short must not be left to be written into a device later.
        CFile::Remove(codPath);
        AfxMessageBox(result == CopyResult::ReadFailed ? "File read error" : "File write error");
        return;
    }
    UpdateData(FALSE);
}
