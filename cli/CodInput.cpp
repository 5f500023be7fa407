/*
 * Judges whether a file can be a COD image by its length alone, and turns a decoding that stopped
 * early into an exit code, each failure with one line on stderr. OpenCodInput opens the file and
 * checks its length before any byte is read.
 */
#include "CodInput.h"

#include "Console.h"
#include "Conversion.h"

#include "platform/afx/LastError.h"

namespace {

std::string TooShort(const std::string& path, const std::string& length)
{
    return path + ": not a COD image: " + length + "shorter than its " + std::to_string(kCodKeySize) + "-byte key";
}

std::string TooLong(const std::string& path, const std::string& length)
{
    return path + ": not a COD image: " + length + "longer than its key and the " + std::to_string(kCodDataLimit) +
           " bytes of the largest image a COD carries";
}

}  // namespace

ExitCode CheckCodLength(const std::string& path, std::uint64_t length)
{
    const std::string bytes = std::to_string(length) + " bytes, ";
    // Lengths below the key return here first, so the subtraction below cannot wrap.
    if (length < kCodKeySize) {
        Console::Error(TooShort(path, bytes));
        return ExitCode::BadInput;
    }
    // With kCodKeySize + kCodDataLimit bytes the data part equals the limit and passes; one byte
    // more is too long.
    if (length - kCodKeySize > kCodDataLimit) {
        Console::Error(TooLong(path, bytes));
        return ExitCode::BadInput;
    }
    return ExitCode::Ok;
}

ExitCode ReportCodReadFailure(const std::string& path, CodResult result)
{
    switch (result) {
    case CodResult::NotCod:
        // No length is known here, so the empty text leaves the byte count out.
        Console::Error(TooShort(path, ""));
        return ExitCode::BadInput;
    case CodResult::TooLong:
        Console::Error(TooLong(path, ""));
        return ExitCode::BadInput;
    case CodResult::ReadFailed:
        Console::Error(path + ": " + ErrorReason(GetLastError()).str() + " while reading");
        return ExitCode::NoInput;
    // Done and WriteFailed leave the switch and get Io.
    case CodResult::Done:
    case CodResult::WriteFailed:
        break;
    }
    return ExitCode::Io;
}

ExitCode OpenCodInput(const std::string& path, CFile& cod)
{
    if (const ExitCode opened = OpenInputFile(path, cod); opened != ExitCode::Ok)
        return opened;
    return CheckCodLength(path, cod.GetLength());
}
