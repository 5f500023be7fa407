// "verify FILE.cod FILE.hex": whether the COD carries exactly the image the HEX converts to. The
// HEX is converted by the library in a scratch folder; nothing is left beside it. The COD image
// is judged by its length before anything else, then decoded a block at a time against the BIN
// image, so neither is held whole.
#include "CodInput.h"
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"
#include "FileClash.h"

#include "image/CodFile.h"
#include "image/CodMatch.h"
#include "platform/afx/LastError.h"

ExitCode RunVerify(const Arguments& arguments)
{
    const std::string& codPath = arguments.operands[0];
    const std::string& hexPath = arguments.operands[1];
    if (const ExitCode clash = CheckFileClash({{"the COD image", codPath}, {"the HEX source", hexPath}}, {});
        clash != ExitCode::Ok)
        return clash;
    CFile cod;
    if (const ExitCode opened = OpenCodInput(codPath, cod); opened != ExitCode::Ok)
        return opened;

    ScratchFolder scratch;
    std::string binPath;
    if (const ExitCode converted = ConvertInScratch(hexPath, scratch, binPath, nullptr); converted != ExitCode::Ok)
        return converted;
    CFile bin;
    if (const ExitCode opened = OpenInputFile(binPath, bin); opened != ExitCode::Ok)
        return opened;

    FileSource codSource(cod);
    FileSource binSource(bin);
    const CodMatch match = MatchCod(codSource, binSource);
    if (match.cod != CodResult::Done)
        return ReportCodReadFailure(codPath, match.cod);
    if (match.binReadFailed) {
        Console::Error(binPath + ": " + ErrorReason(GetLastError()).str() + " while reading");
        return ExitCode::NoInput;
    }
    if (match.firstDifference) {
        Console::Error(codPath + " differs from " + hexPath + " at image byte " +
                       std::to_string(*match.firstDifference));
        return ExitCode::BadInput;
    }
    if (!match.Same()) {
        Console::Error(codPath + " carries " + std::to_string(match.carried) + " image bytes, " + hexPath +
                       " converts to " + std::to_string(match.expected));
        return ExitCode::BadInput;
    }
    Console::Out(codPath + " carries the image of " + hexPath + "\n");
    return ExitCode::Ok;
}
