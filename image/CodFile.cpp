#include "CodFile.h"

#include "platform/afx/AtomicFile.h"
#include "platform/afx/File.h"

#include <cstdint>

namespace {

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

}  // namespace

CodCopy CopyScrambled(CFile& bin, CFile& cod, const CodKey& key, std::uint64_t n)
{
    if (!cod.Write(key.data(), static_cast<UINT>(key.size())))
        return CodCopy::WriteFailed;
    for (std::uint64_t j = 0; j < n; ++j) {
        BYTE b;
        if (bin.Read(&b, 1) != 1)
            return CodCopy::ReadFailed;
        const BYTE scrambled = ScrambleByte(b, key, static_cast<std::size_t>(j));
        if (!cod.Write(&scrambled, 1))
            return CodCopy::WriteFailed;
    }
    return CodCopy::Written;
}

CString CodPathFor(const CString& binPath)
{
    return binPath.Left(binPath.GetLength() - 3) + "cod";
}

CString WriteCodFile(const CString& source, const CString& binPath)
{
    const CString codPath = CodPathFor(binPath);
    // A source named "….cod" would otherwise be replaced by its own encoding, and a COD name that
    // leads to the BIN image would replace the image it is read from.
    if (CFile::SameFile(codPath, source))
        return "Unable to create the file " + codPath + ": it is the source file";
    if (CFile::SameFile(codPath, binPath))
        return "Unable to create the file " + codPath + ": it is the BIN image";

    CFile bin;
    if (!bin.Open(binPath, CFile::modeRead))
        return "File open error";
    std::uint64_t n = 0;
    if (!MeasureData(bin, n))
        return "File read error";
    bin.SeekToBegin();
    const CodKey key = DrawCodKey();

    CAtomicFile cod;
    if (!cod.Open(codPath))
        return "File open error for writing";
    const CodCopy result = CopyScrambled(bin, cod.File(), key, n);
    bin.Close();
    if (result == CodCopy::ReadFailed)
        return "File read error";
    // What is still buffered goes out at the commit, so a full disk may show only there.
    if (result == CodCopy::WriteFailed || !cod.Commit())
        return "File write error";
    return CString();
}
