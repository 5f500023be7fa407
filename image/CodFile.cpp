#include "CodFile.h"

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

CString ImagePath(const CString& sourcePath, LPCTSTR ext)
{
    if (sourcePath.IsEmpty())
        return CString();
    return sourcePath.Left(sourcePath.GetLength() - static_cast<int>(Utf8TailBytes(sourcePath.str(), 3))) + ext;
}

CodFileResult WriteCodFile(const CString& binPath, const CString& codPath)
{
    CFile bin;
    if (!bin.Open(binPath, CFile::modeRead))
        return CodFileResult::BinNotOpened;
    FileSource source(bin);
    const CodKey key = DrawCodKey();

    CFile cod;
    if (!cod.Open(codPath, CFile::modeCreate | CFile::modeWrite))
        return CodFileResult::CodNotCreated;
    FileSink sink(cod);
    const CodResult encoded = EncodeCod(source, sink, key);
    bin.Close();
    // What is still buffered goes out on closing, so a full disk may show only now.
    const BOOL closed = cod.Close();
    if (encoded == CodResult::Done && closed)
        return CodFileResult::Written;
    // A COD image cut short must not be left to be written into a device later.
    CFile::Remove(codPath);
    return encoded == CodResult::ReadFailed ? CodFileResult::ReadFailed : CodFileResult::WriteFailed;
}
