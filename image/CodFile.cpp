#include "CodFile.h"

#include "platform/afx/AtomicFile.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kMaxTransfer = std::numeric_limits<UINT>::max() / 2;

}  // namespace

long FileSource::Read(BYTE* buffer, std::size_t size)
{
    const UINT want = static_cast<UINT>(std::min(size, kMaxTransfer));
    const UINT got = m_file.Read(buffer, want);
    if (got < want && (m_file.Failed() || m_read + got < m_expected))
        return -1;
    m_read += got;
    return static_cast<long>(got);
}

bool FileSink::Write(const BYTE* bytes, std::size_t size)
{
    while (size > 0) {
        const UINT chunk = static_cast<UINT>(std::min(size, kMaxTransfer));
        if (!m_file.Write(bytes, chunk))
            return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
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
    FileSource image(bin);
    const CodKey key = DrawCodKey();

    CAtomicFile cod;
    if (!cod.Open(codPath))
        return "File open error for writing";
    FileSink sink(cod.File());
    const CodResult result = EncodeCod(image, sink, key);
    bin.Close();
    if (result == CodResult::ReadFailed)
        return "File read error";
    // What is still buffered goes out at the commit, so a full disk may show only there.
    if (result != CodResult::Done || !cod.Commit())
        return "File write error";
    return CString();
}
