#include "Conversion.h"

#include "Console.h"
#include "SystemSeam.h"

#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/LastError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::size_t LastSeparator(const std::string& path)
{
    for (std::size_t i = path.size(); i-- > 0;)
        if (SystemSeam::IsSeparator(path[i]))
            return i;
    return std::string::npos;
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// The library shows the number of a record that did not begin with ':' as the number alone, in
// hexadecimal digits.
bool IsRecordNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string RecordsText(const std::vector<std::string>& numbers)
{
    std::string text = numbers.size() == 1 ? "record " : "records ";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : ", ") + numbers[i];
    return text + (numbers.size() == 1 ? " does" : " do") + " not begin with ':'";
}

// The library's words for a HEX file that is not good, by the start of its message, and what the
// tool says of the same fault after "FILE:LINE: ". spoiltBy: a bad character there is the reason.
struct HexFaultText {
    const char* library;
    const char* reason;
    bool spoiltBy;
    bool atFirstMisplaced;  // told at the first record without ':', which made the verdict
};
constexpr HexFaultText kHexFaults[] = {
    {"Checksum error in record ", "checksum error", true, false},
    {"Address out of range in record ", "address out of range", true, false},
    {"Address record of wrong length in record ", "address record of wrong length", true, false},
    {"Unexpected end of file", "unexpected end of file", true, false},
    {"This file is not in Intel HEX format", "not in Intel HEX format", false, true},
};

// 'Z' for a character that shows; its code (0x0A) for one that does not.
std::string CharacterText(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 0x20 && code < 0x7F) {
        return std::string("'") + ch + "'";
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::string LinesText(const std::vector<unsigned>& lines)
{
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    return text + (lines.size() == 1 ? " does" : " do") + " not begin with ':'";
}

// The line for an output that failed: its reason when the library left one.
std::string OutputLine(const std::string& path, const std::string& message, DWORD error)
{
    if (error == ERROR_SUCCESS)
        return path + ": " + message;
    return path + ": " + ErrorReason(error).str() + "; nothing written";
}

ExitCode OutputCode(DWORD error)
{
    return error == ERROR_SUCCESS ? ExitCode::CannotCreate : OutputFailureCode(error);
}

// A HEX source must be a regular file that opens: anything else would block or mislead the
// library, and its "Unable to open this file" does not say why.
ExitCode CheckHexSource(const std::string& hexPath)
{
    CFile hex;
    return OpenInputFile(hexPath, hex);
}

// Runs the library on hexPath with its messages held, and says what came of it in one line.
ExitCode RunLibrary(const std::string& hexPath, const std::string& shownPath)
{
    ConversionVerdict verdict;
    {
        HeldMessages held;
        Convert(CString(hexPath));
        HexStopPlace place;
        place.line = converter.m_nStopLine;
        place.badCharacter = converter.m_bBadCharacter != FALSE;
        place.character = converter.m_chBadCharacter;
        place.misplacedLines.assign(converter.m_misplacedLines.begin(), converter.m_misplacedLines.end());
        verdict = JudgeConversion(shownPath, BinPathOfLastConversion(), converter.m_bImageWritten != FALSE,
                                  held.Messages(), place);
    }
    if (!verdict.line.empty())
        Console::Error(verdict.line);
    return verdict.code;
}

// Copies the file at from into a new file at to, a block at a time.
ExitCode CopyInputFile(const std::string& from, const std::string& to)
{
    CFile in;
    if (const ExitCode opened = OpenInputFile(from, in); opened != ExitCode::Ok)
        return opened;
    CFile out;
    if (!out.Open(to.c_str(), CFile::modeCreate | CFile::modeWrite)) {
        const DWORD error = static_cast<DWORD>(GetLastError());
        Console::Error(to + ": " + ErrorReason(error).str());
        return OutputCode(error);
    }
    constexpr UINT kBlock = 1u << 16;
    const auto block = std::make_unique_for_overwrite<BYTE[]>(kBlock);
    for (;;) {
        const UINT got = in.Read(block.get(), kBlock);
        if (in.Failed()) {
            Console::Error(from + ": " + ErrorReason(GetLastError()).str() + " while reading");
            return ExitCode::NoInput;
        }
        if (got == 0)
            break;
        if (!out.Write(block.get(), got))
            break;
    }
    if (!out.Close()) {
        const DWORD error = static_cast<DWORD>(GetLastError());
        Console::Error(to + ": " + ErrorReason(error).str());
        return OutputFailureCode(error);
    }
    return ExitCode::Ok;
}

// The exit code and the line for a failure of the COD step, from its message and the reason
// it left.
ExitCode ReportCodFailure(const std::string& codPath, const std::string& binPath, const CString& failure, DWORD error)
{
    const std::string& text = failure.str();
    if (text == "File open error" || text == "File read error") {
        Console::Error(binPath + ": " + ErrorReason(error).str() + " while reading");
        return ExitCode::NoInput;
    }
    if (text == "File write error" || text == "File open error for writing") {
        Console::Error(OutputLine(codPath, text, error));
        return OutputCode(error);
    }
    // A name that leads to the source or the BIN image: the files are checked for that before
    // the conversion, so only a change made meanwhile gets here.
    Console::Error(codPath + ": " + text);
    return ExitCode::Usage;
}

}  // namespace

std::string BinPathOfLastConversion()
{
    if (converter.m_bImageWritten)
        return converter.m_strImagePath.str();
    // The library leaves its path cut by three characters once the source opened.
    return converter.m_strPath.str() + "bin";
}

std::string BinPathFor(const std::string& hexPath)
{
    // As the library cuts: by '/' alone, on every system.
    const std::size_t slash = hexPath.rfind('/');
    const std::size_t name = slash == std::string::npos ? hexPath.size() : hexPath.size() - slash - 1;
    return hexPath.substr(0, hexPath.size() - std::min(Utf8TailBytes(hexPath, 3), name)) + "bin";
}

ConversionVerdict JudgeConversion(const std::string& hexPath, const std::string& binPath, bool imageWritten,
                                  const std::vector<HeldMessage>& messages, const HexStopPlace& place)
{
    const std::vector<unsigned>& misplacedLines = place.misplacedLines;
    if (imageWritten && !misplacedLines.empty())
        return {ExitCode::Ok, hexPath + ":" + std::to_string(misplacedLines.front()) + ": " +
                                  LinesText(misplacedLines) + "; read as if " +
                                  (misplacedLines.size() == 1 ? "it did" : "they did")};
    if (!imageWritten && place.line != 0 && !messages.empty()) {
        const std::string& text = messages.back().text;
        for (const HexFaultText& fault : kHexFaults) {
            if (!StartsWith(text, fault.library))
                continue;
            const bool notHex = fault.atFirstMisplaced;
            const unsigned line = notHex && !misplacedLines.empty() ? misplacedLines.front() : place.line;
            // A line end where digits belong is a line cut short: at the end of the file, that is
            // what the reader came to.
            const bool lineEnd = place.character == '\r' || place.character == '\n';
            const bool endOfFile = StartsWith(text, "Unexpected end of file");
            std::string reason = fault.reason;
            if (fault.spoiltBy && place.badCharacter && !(lineEnd && endOfFile))
                reason = lineEnd ? "line too short" : "bad character " + CharacterText(place.character);
            // Text that is no HEX has no lines that records began on worth listing.
            if (!misplacedLines.empty() && !notHex)
                reason += " (" + LinesText(misplacedLines) + ")";
            return {ExitCode::BadInput, hexPath + ":" + std::to_string(line) + ": " + reason};
        }
    }
    std::vector<std::string> misplaced;
    const HeldMessage* last = nullptr;
    for (const HeldMessage& message : messages) {
        if (IsRecordNumber(message.text))
            misplaced.push_back(message.text);
        else
            last = &message;
    }
    if (imageWritten) {
        // Read as if they had begun with ':': the image is made, and the user hears of it once.
        if (misplaced.empty())
            return {};
        return {ExitCode::Ok, hexPath + ": " + RecordsText(misplaced) + "; read as if " +
                                  (misplaced.size() == 1 ? "it did" : "they did")};
    }
    if (!last)
        return {ExitCode::BadInput, hexPath + ": no BIN image was made from it"};

    const std::string& text = last->text;
    if (StartsWith(text, "Unable to open this file"))
        return {ExitCode::NoInput, hexPath + ": " + ErrorReason(last->error).str()};
    if (StartsWith(text, "Unable to create the file") && text.find(": it is the source file") != std::string::npos)
        return {ExitCode::Usage, hexPath + ": " + text};
    if (StartsWith(text, "Unable to create the file") || StartsWith(text, "Unable to write the file")) {
        // A write that failed without a reason is a failed write; a file never made, a refusal.
        const bool writing = StartsWith(text, "Unable to write the file");
        const ExitCode code = writing && last->error == ERROR_SUCCESS ? ExitCode::Io : OutputCode(last->error);
        return {code, OutputLine(binPath, text, last->error)};
    }
    std::string line = hexPath + ": " + text;
    if (!misplaced.empty())
        line += " (" + RecordsText(misplaced) + ")";
    return {ExitCode::BadInput, line};
}

ExitCode ConvertHexFile(const std::string& hexPath)
{
    if (const ExitCode checked = CheckHexSource(hexPath); checked != ExitCode::Ok)
        return checked;
    return RunLibrary(hexPath, hexPath);
}

ScratchFolder::ScratchFolder()
{
    if (std::string path; SystemSeam::MakeScratchFolder(path))
        m_path = path;
}

ScratchFolder::~ScratchFolder()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ExitCode OpenInputFile(const std::string& path, CFile& file)
{
    switch (SystemSeam::KindOf(path)) {
    case SystemSeam::PathKind::Missing:
        Console::Error(path + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    case SystemSeam::PathKind::File:
        break;
    case SystemSeam::PathKind::Folder:
    case SystemSeam::PathKind::Other:
        Console::Error(path + ": not a regular file");
        return ExitCode::NoInput;
    }
    if (!file.Open(path.c_str(), CFile::modeRead)) {
        Console::Error(path + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    }
    return ExitCode::Ok;
}

ExitCode ReadInputFile(const std::string& path, std::vector<BYTE>& bytes)
{
    CFile file;
    if (const ExitCode opened = OpenInputFile(path, file); opened != ExitCode::Ok)
        return opened;
    const std::uint64_t length = file.GetLength();
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const UINT want = static_cast<UINT>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        const UINT got = file.Read(bytes.data() + done, want);
        if (got == 0)
            break;
        done += got;
    }
    if (done != bytes.size() || file.Failed()) {
        Console::Error(path + ": " + ErrorReason(file.Failed() ? GetLastError() : ERROR_GEN_FAILURE).str() +
                       " while reading");
        return ExitCode::NoInput;
    }
    return ExitCode::Ok;
}

ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::string& binPath,
                          std::string* codPath)
{
    if (const ExitCode checked = CheckHexSource(hexPath); checked != ExitCode::Ok)
        return checked;
    if (!scratch.IsMade()) {
        Console::Error("no scratch folder for the conversion: " + ErrorReason(ErrorFromErrno(errno)).str());
        return ExitCode::CannotCreate;
    }
    const std::string copy = scratch / NameOf(hexPath);
    if (const ExitCode copied = CopyInputFile(hexPath, copy); copied != ExitCode::Ok)
        return copied;
    if (const ExitCode converted = RunLibrary(copy, hexPath); converted != ExitCode::Ok)
        return converted;
    binPath = BinPathOfLastConversion();
    if (codPath) {
        *codPath = CodPathFor(binPath.c_str()).str();
        const CString failure = WriteCodFile(copy.c_str(), binPath.c_str());
        if (!failure.IsEmpty())
            return ReportCodFailure(*codPath, binPath, failure, static_cast<DWORD>(GetLastError()));
    }
    return ExitCode::Ok;
}

ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::vector<BYTE>& bin,
                          std::string* codPath)
{
    std::string binPath;
    if (const ExitCode converted = ConvertInScratch(hexPath, scratch, binPath, codPath); converted != ExitCode::Ok)
        return converted;
    return ReadInputFile(binPath, bin);
}

ExitCode WriteCodBeside(const std::string& hexPath)
{
    const std::string binPath = BinPathOfLastConversion();
    const CString failure = WriteCodFile(hexPath.c_str(), binPath.c_str());
    if (failure.IsEmpty())
        return ExitCode::Ok;
    return ReportCodFailure(CodPathFor(binPath.c_str()).str(), binPath, failure, static_cast<DWORD>(GetLastError()));
}
