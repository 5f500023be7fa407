#include "TrovixApp.h"

#include "HexReader.h"
#include "platform/afx/AtomicFile.h"
#include "platform/afx/File.h"
#include "platform/afx/Prompts.h"

#include <algorithm>

namespace {

constexpr UINT ImageSize = 131072;

// The HEX file, one character per read, as the reader asks for them.
class FileSource : public HexSource {
public:
    explicit FileSource(CFile& file) : m_file(file) {}
    bool Next(char& ch) override { return m_file.Read(&ch, 1) == 1; }

private:
    CFile& m_file;
};

// The BIN image, one byte per write at the position the reader names; a record's bytes follow
// each other, so the position is set only where a record starts somewhere else.
class ImageSink : public HexSink {
public:
    explicit ImageSink(CFile& file) : m_file(file) {}

    void Write(std::uint32_t offset, std::uint8_t value) override
    {
        if (offset != m_position)
            m_file.Seek(offset, CFile::begin);
        m_file.Write(&value, 1);
        m_position = offset + 1;
    }

    void Misplaced(std::uint32_t record) override
    {
        CString text;
        text.Format("%X", record);
        AfxMessageBox(text, MB_OK);
    }

private:
    CFile& m_file;
    std::uint64_t m_position = ImageSize;  // where the fill left it
};

// The last three characters of path, but never more than its file name has: the images always
// land in the source's folder.
std::size_t ExtensionCut(const CString& path)
{
    const std::string& text = path.str();
    const std::size_t slash = text.rfind('/');
    const std::size_t name = slash == std::string::npos ? text.size() : text.size() - slash - 1;
    return std::min(Utf8TailBytes(text, 3), name);
}

}  // namespace

const AFX_MSGMAP* CTrovixApp::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CWinApp::GetThisMessageMap(), {}};
    return &map;
}

CTrovixApp::CTrovixApp() : CWinApp(nullptr) {}

BYTE CTrovixApp::HexDigitValue(char ch)
{
    return HexDigit(ch);
}

void CTrovixApp::ConvertFile()
{
    m_bImageWritten = FALSE;
    m_strImagePath.Empty();

    CFile hex;
    if (!hex.Open(m_strPath, CFile::modeRead)) {
        AfxMessageBox("Unable to open this file", MB_OK);
        return;
    }

    // Three characters, not three bytes: a name in Cyrillic letters stays valid text.
    m_strPath = m_strPath.Left(m_strPath.GetLength() - static_cast<int>(ExtensionCut(m_strPath)));
    const CString binPath = m_strPath + "bin";

    // A source named "….bin" (or a link to it) would be its own image: replacing it would lose
    // the only copy of what is being converted.
    if (hex.IsSameFile(binPath)) {
        hex.Close();
        AfxMessageBox("Unable to create the file " + binPath + ": it is the source file", MB_OK);
        return;
    }
    CAtomicFile bin;
    if (!bin.Open(binPath)) {
        hex.Close();
        AfxMessageBox("Unable to create the file " + binPath, MB_OK);
        return;
    }

    CFile& image = bin.File();
    static const BYTE fill[2] = {0xFF, 0xFF};
    for (UINT i = 0; i < ImageSize / 2; ++i)
        image.Write(fill, 2);

    FileSource source(hex);
    ImageSink sink(image);
    std::uint32_t record = 0;
    const HexOutcome outcome = ReadHex(source, sink, record);
    hex.Close();
    CString failure;

    // Only a complete image takes the name; anything else leaves what stood there before.
    switch (outcome) {
    case HexOutcome::EndedEarly:
        bin.Abandon();
        AfxMessageBox("Unexpected end of file", MB_OK);
        return;
    case HexOutcome::NotHex:
        bin.Abandon();
        AfxMessageBox("This file is not in Intel HEX format", MB_OK);
        return;
    case HexOutcome::BadChecksum:
        bin.Abandon();
        failure.Format("Checksum error in record %X", record);
        AfxMessageBox(failure, MB_OK);
        return;
    case HexOutcome::BeyondTheImage:
        bin.Abandon();
        failure.Format("Address out of range in record %X", record);
        AfxMessageBox(failure, MB_OK);
        return;
    case HexOutcome::Complete:
        break;
    }
    if (!bin.Commit()) {
        AfxMessageBox("Unable to write the file " + binPath, MB_OK);
        return;
    }
    m_bImageWritten = TRUE;
    m_strImagePath = binPath;
}
