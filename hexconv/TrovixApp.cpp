#include "TrovixApp.h"

#include "HexReader.h"
#include "platform/afx/File.h"
#include "platform/afx/Prompts.h"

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
    CFile hex;
    if (!hex.Open(m_strPath, CFile::modeRead)) {
        AfxMessageBox("Unable to open this file", MB_OK);
        return;
    }

    // Three characters, not three bytes: a name in Cyrillic letters stays valid text.
    const std::size_t cut = Utf8TailBytes(m_strPath.str(), 3);
    m_strPath = m_strPath.Left(m_strPath.GetLength() - static_cast<int>(cut));
    const CString binPath = m_strPath + "bin";

    CFile bin;
    if (!bin.Open(binPath, CFile::modeCreate | CFile::modeWrite)) {
        hex.Close();
        AfxMessageBox("Unable to create the file " + binPath, MB_OK);
        return;
    }

    static const BYTE fill[2] = {0xFF, 0xFF};
    for (UINT i = 0; i < ImageSize / 2; ++i)
        bin.Write(fill, 2);

    FileSource source(hex);
    ImageSink sink(bin);
    const HexOutcome outcome = ReadHex(source, sink);

    const BOOL written = bin.Close();
    hex.Close();

    // A partial image must not be taken for a finished one: the program makes its firmware file
    // from whatever BIN image it finds.
    if (outcome != HexOutcome::Complete || !written)
        CFile::Remove(binPath);
    if (outcome == HexOutcome::EndedEarly)
        AfxMessageBox("Unexpected end of file", MB_OK);
    else if (outcome == HexOutcome::NotHex)
        AfxMessageBox("This file is not in Intel HEX format", MB_OK);
    else if (!written)
        AfxMessageBox("Unable to write the file " + binPath, MB_OK);
}
