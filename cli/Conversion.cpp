#include "Conversion.h"

#include "Console.h"
#include "SystemSeam.h"

#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/File.h"
#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

std::size_t LastSeparator(const std::string& path)
{
    for (std::size_t i = path.size(); i-- > 0;)
        if (SystemSeam::IsSeparator(path[i]))
            return i;
    return std::string::npos;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = LastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A HEX source must be a regular file that opens: anything else would block or mislead the
// library, and its "Unable to open this file" does not say why.
ExitCode CheckHexSource(const std::string& hexPath)
{
    switch (SystemSeam::KindOf(hexPath)) {
    case SystemSeam::PathKind::Missing:
        Console::Error(hexPath + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    case SystemSeam::PathKind::File:
        break;
    case SystemSeam::PathKind::Folder:
    case SystemSeam::PathKind::Other:
        Console::Error(hexPath + ": not a regular file");
        return ExitCode::NoInput;
    }
    CFile hex;
    if (!hex.Open(hexPath.c_str(), CFile::modeRead)) {
        Console::Error(hexPath + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    }
    return ExitCode::Ok;
}

}  // namespace

ExitCode ConversionOutcome()
{
    if (converter.m_bImageWritten)
        return ExitCode::Ok;
    // No image. A folder that takes no new file, or a folder standing where the image should be,
    // is an output that cannot be created; anything else the library refused.
    const std::string binPath = BinPathOfLastConversion();
    const bool folderInTheWay = SystemSeam::KindOf(binPath) == SystemSeam::PathKind::Folder;
    if (folderInTheWay || !SystemSeam::FolderTakesNewFiles(FolderOf(binPath)))
        return ExitCode::CannotCreate;
    return ExitCode::BadInput;
}

std::string BinPathOfLastConversion()
{
    if (converter.m_bImageWritten)
        return converter.m_strImagePath.str();
    // The library leaves its path cut by three characters once the source opened.
    return converter.m_strPath.str() + "bin";
}

ExitCode ConvertHexFile(const std::string& hexPath)
{
    if (const ExitCode checked = CheckHexSource(hexPath); checked != ExitCode::Ok)
        return checked;
    Convert(CString(hexPath));
    const ExitCode outcome = ConversionOutcome();
    if (outcome == ExitCode::CannotCreate)
        Console::Error(BinPathOfLastConversion() + ": the BIN image cannot be created");
    else if (outcome != ExitCode::Ok)
        Console::Error(hexPath + ": no BIN image was made from it");
    return outcome;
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

ExitCode ReadInputFile(const std::string& path, std::vector<BYTE>& bytes)
{
    if (SystemSeam::HoldsOtherThanAFile(path)) {
        Console::Error(path + ": not a regular file");
        return ExitCode::NoInput;
    }
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead)) {
        Console::Error(path + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    }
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

ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::vector<BYTE>& bin,
                          std::string* codPath)
{
    if (const ExitCode checked = CheckHexSource(hexPath); checked != ExitCode::Ok)
        return checked;
    if (!scratch.IsMade()) {
        Console::Error("no scratch folder for the conversion: " + ErrorReason(ErrorFromErrno(errno)).str());
        return ExitCode::CannotCreate;
    }
    std::vector<BYTE> hex;
    if (const ExitCode read = ReadInputFile(hexPath, hex); read != ExitCode::Ok)
        return read;
    const std::string copy = scratch / NameOf(hexPath);
    {
        CFile out;
        if (!out.Open(copy.c_str(), CFile::modeCreate | CFile::modeWrite) ||
            (!hex.empty() && !out.Write(hex.data(), static_cast<UINT>(hex.size()))) || !out.Close()) {
            Console::Error(copy + ": " + ErrorReason(GetLastError()).str());
            return ExitCode::CannotCreate;
        }
    }
    Convert(CString(copy));
    const ExitCode outcome = ConversionOutcome();
    if (outcome != ExitCode::Ok) {
        Console::Error(hexPath + ": no image was made from it");
        return outcome;
    }
    const std::string binPath = BinPathOfLastConversion();
    if (const ExitCode read = ReadInputFile(binPath, bin); read != ExitCode::Ok)
        return read;
    if (codPath) {
        *codPath = CodPathFor(binPath.c_str()).str();
        const CString failure = WriteCodFile(copy.c_str(), binPath.c_str());
        if (!failure.IsEmpty()) {
            Console::Error(*codPath + ": " + failure.str());
            return CodFailureCode(failure);
        }
    }
    return ExitCode::Ok;
}

ExitCode WriteCodBeside(const std::string& hexPath)
{
    const std::string binPath = BinPathOfLastConversion();
    const CString failure = WriteCodFile(hexPath.c_str(), binPath.c_str());
    if (failure.IsEmpty())
        return ExitCode::Ok;
    Console::Error(CodPathFor(binPath.c_str()).str() + ": " + failure.str());
    return CodFailureCode(failure);
}

ExitCode CodFailureCode(const CString& failure)
{
    const std::string& text = failure.str();
    if (text == "File open error" || text == "File read error")
        return ExitCode::NoInput;
    if (text == "File write error")
        return ExitCode::Io;
    return ExitCode::CannotCreate;  // "File open error for writing", or a name that is not free
}
