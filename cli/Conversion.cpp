#include "Conversion.h"

#include "Console.h"

#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/File.h"
#include "platform/afx/LastError.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameVersion(const FileStamp& a, const FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.modifiedNs == b.modifiedNs &&
           a.changedNs == b.changedNs;
}

// A HEX source must be a regular file that opens: anything else would block or mislead the
// library, and its "Unable to open this file" does not say why.
ExitCode CheckHexSource(const std::string& hexPath)
{
    struct stat info {};
    if (stat(hexPath.c_str(), &info) != 0) {
        const DWORD error = SetLastErrorFromErrno();
        Console::Error(hexPath + ": " + ErrorReason(error).str());
        return ExitCode::NoInput;
    }
    if (!S_ISREG(info.st_mode)) {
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

FileStamp StampOf(const std::string& path)
{
    struct stat info {};
    FileStamp stamp;
    if (stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

ExitCode ConversionOutcome(const std::string& binPath, const FileStamp& before)
{
    const FileStamp after = StampOf(binPath);
    if (after.exists && !SameVersion(before, after))
        return ExitCode::Ok;
    // No new image. A folder that takes no new file, or a folder standing where the image
    // should be, is an output that cannot be created; anything else the library refused.
    struct stat info {};
    const bool folderInTheWay = stat(binPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (folderInTheWay || access(FolderOf(binPath).c_str(), W_OK | X_OK) != 0)
        return ExitCode::CannotCreate;
    return ExitCode::BadInput;
}

ExitCode ConvertHexFile(const std::string& hexPath)
{
    if (const ExitCode checked = CheckHexSource(hexPath); checked != ExitCode::Ok)
        return checked;
    const std::string binPath = ImagePath(hexPath.c_str(), "bin").str();
    const FileStamp before = StampOf(binPath);
    Convert(CString(hexPath));
    const ExitCode outcome = ConversionOutcome(binPath, before);
    if (outcome == ExitCode::CannotCreate)
        Console::Error(binPath + ": the BIN image cannot be created");
    else if (outcome != ExitCode::Ok)
        Console::Error(hexPath + ": no BIN image was made from it");
    return outcome;
}

ScratchFolder::ScratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovractl-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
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
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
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
    const std::string binPath = ImagePath(copy.c_str(), "bin").str();
    const FileStamp before = StampOf(binPath);
    Convert(CString(copy));
    const ExitCode outcome = ConversionOutcome(binPath, before);
    if (outcome != ExitCode::Ok) {
        Console::Error(hexPath + ": no image was made from it");
        return outcome == ExitCode::CannotCreate ? ExitCode::CannotCreate : outcome;
    }
    if (const ExitCode read = ReadInputFile(binPath, bin); read != ExitCode::Ok)
        return read;
    if (codPath) {
        *codPath = ImagePath(copy.c_str(), "cod").str();
        const CodFileResult written = WriteCodFile(binPath.c_str(), codPath->c_str());
        if (written != CodFileResult::Written) {
            Console::Error(*codPath + ": the COD image cannot be made");
            return written == CodFileResult::CodNotCreated ? ExitCode::CannotCreate : ExitCode::Io;
        }
    }
    return ExitCode::Ok;
}

ExitCode WriteCodBeside(const std::string& hexPath)
{
    const std::string binPath = ImagePath(hexPath.c_str(), "bin").str();
    const std::string codPath = ImagePath(hexPath.c_str(), "cod").str();
    switch (WriteCodFile(binPath.c_str(), codPath.c_str())) {
    case CodFileResult::Written:
        return ExitCode::Ok;
    case CodFileResult::BinNotOpened:
        Console::Error(binPath + ": File open error");
        return ExitCode::NoInput;
    case CodFileResult::ReadFailed:
        Console::Error(binPath + ": File read error");
        return ExitCode::NoInput;
    case CodFileResult::CodNotCreated:
        Console::Error(codPath + ": File open error for writing");
        return ExitCode::CannotCreate;
    case CodFileResult::WriteFailed:
        Console::Error(codPath + ": File write error");
        return ExitCode::Io;
    }
    return ExitCode::Io;
}
