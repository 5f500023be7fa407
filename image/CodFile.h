// The COD step of "Открыть" over files: the BIN image the library made is read once and its COD
// image written beside it, through the one streaming encoder.
#pragma once

#include "ByteStream.h"
#include "CodImage.h"

#include "platform/afx/CString.h"
#include "platform/afx/File.h"

// A CFile opened by the caller, as a source or a sink of the encoding. The source expects the
// length the file had when it was handed over: a file that ends sooner was cut short while it
// was read, and that is a read failure, not a shorter image.
class FileSource : public ByteSource {
public:
    explicit FileSource(CFile& file) : m_file(file), m_expected(file.GetLength()) {}
    long Read(BYTE* buffer, std::size_t size) override;

private:
    CFile& m_file;
    std::uint64_t m_expected;
    std::uint64_t m_read = 0;
};

class FileSink : public ByteSink {
public:
    explicit FileSink(CFile& file) : m_file(file) {}
    bool Write(const BYTE* bytes, std::size_t size) override;

private:
    CFile& m_file;
};

enum class CodFileResult {
    Written,
    BinNotOpened,   // "File open error"
    ReadFailed,     // "File read error"
    CodNotCreated,  // "File open error for writing"
    WriteFailed,    // "File write error"
};

// The image path of a source: the path without its last three characters, followed by ext.
// An empty path (a cancelled dialog) names no image.
CString ImagePath(const CString& sourcePath, LPCTSTR ext);

// Encodes the BIN image at binPath into a COD image at codPath. The key is drawn once the BIN
// image is open; a COD image cut short by a failure is removed.
CodFileResult WriteCodFile(const CString& binPath, const CString& codPath);
