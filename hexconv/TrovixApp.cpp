#include "TrovixApp.h"

#include "HexReaderLoop.h"
#include "ImageBuffer.h"
#include "platform/afx/AtomicFile.h"
#include "platform/afx/File.h"
#include "platform/afx/Prompts.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT kImageSize = 131072;

// The HEX file, a block per read. A read error ends the input where it happened, as the end of
// the file would.
class FileFiller {
public:
    explicit FileFiller(CFile& file) : m_file(file) {}
    std::size_t Fill(char* to, std::size_t most) { return m_file.Read(to, static_cast<UINT>(most)); }

private:
    CFile& m_file;
};

using FileSource = hexread::BlockSource<FileFiller, 64 * 1024>;

// Records go into the image in memory; a misplaced record is reported at once, between the
// records around it.
class ImageSink {
public:
    ImageSink(ImageBuffer& image, std::vector<DWORD>& misplacedLines) : m_image(image), m_misplacedLines(misplacedLines)
    {}

    void Record(std::uint32_t address, const std::uint8_t* data, int count)
    {
        m_image.Put(address, data, static_cast<std::size_t>(count));
    }

    void Misplaced(std::uint32_t record, std::uint32_t line)
    {
        m_misplacedLines.push_back(line);
        CString text;
        text.Format("%X", record);
        AfxMessageBox(text, MB_OK);
    }

private:
    ImageBuffer& m_image;
    std::vector<DWORD>& m_misplacedLines;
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
    m_nStopLine = 0;
    m_bBadCharacter = FALSE;
    m_chBadCharacter = 0;
    m_misplacedLines.clear();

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

    ImageBuffer image(kImageSize, kHexOffsetLimit);
    if (!image.IsValid()) {
        hex.Close();
        bin.Abandon();
        AfxMessageBox("Unable to create the file " + binPath, MB_OK);
        return;
    }
    // Heap, not stack: the source's block is larger than a caller's thread may have to spare.
    FileFiller filler(hex);
    const auto source = std::make_unique<FileSource>(filler);
    ImageSink sink(image, m_misplacedLines);
    HexPlace place;
    const HexOutcome outcome = ReadHexRecords(*source, sink, place);
    const std::uint32_t record = place.record;
    m_nStopLine = place.line;
    m_bBadCharacter = place.badCharacter ? TRUE : FALSE;
    m_chBadCharacter = place.character;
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
    case HexOutcome::BadAddressRecord:
        bin.Abandon();
        failure.Format("Address record of wrong length in record %X", record);
        AfxMessageBox(failure, MB_OK);
        return;
    case HexOutcome::Complete:
        break;
    }
    // Written in one piece; a failure of it shows at the commit, which checks everything written.
    bin.File().Write(image.Data(), static_cast<UINT>(image.Size()));
    if (!bin.Commit()) {
        AfxMessageBox("Unable to write the file " + binPath, MB_OK);
        return;
    }
    m_bImageWritten = TRUE;
    m_strImagePath = binPath;
}
