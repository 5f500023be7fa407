// The COD step of "Открыть" over files: the BIN image a conversion has just made is read once and
// its COD image written beside it, through the one streaming encoder, whole or not at all.
#pragma once

#include "ByteStream.h"
#include "CodImage.h"

#include "platform/afx/CString.h"
#include "platform/afx/File.h"

#include <cstdint>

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

// The COD image's name: the BIN image's, with "cod" in place of its last three characters.
CString CodPathFor(const CString& binPath);

// Writes the COD image of the BIN image at binPath, which was converted from source, beside it:
// whole or not at all, and never over the source or the BIN image. Returns the message for the
// user, empty when the image was written. The key is drawn once the BIN image is open.
CString WriteCodFile(const CString& source, const CString& binPath);
