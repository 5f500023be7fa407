// "verify FILE.cod FILE.hex": whether the COD carries exactly the image the HEX converts to. The
// HEX is converted by the library in a scratch folder; nothing is left beside it.
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"

#include "image/CodImage.h"

#include <algorithm>

namespace {

// The data a COD image of this BIN image carries: up to its last byte that is not 0xFF.
std::span<const BYTE> CarriedData(const std::vector<BYTE>& bin)
{
    const auto last = std::find_if(bin.rbegin(), bin.rend(), [](BYTE b) { return b != 0xFF; });
    return std::span<const BYTE>(bin.data(), static_cast<std::size_t>(bin.rend() - last));
}

}  // namespace

ExitCode RunVerify(const Arguments& arguments)
{
    const std::string& codPath = arguments.operands[0];
    const std::string& hexPath = arguments.operands[1];
    std::vector<BYTE> cod;
    if (const ExitCode read = ReadInputFile(codPath, cod); read != ExitCode::Ok)
        return read;
    const std::optional<std::vector<BYTE>> carried = DecodeCod(cod);
    if (!carried) {
        Console::Error(codPath + ": not a COD image: shorter than its 256-byte key");
        return ExitCode::BadInput;
    }
    ScratchFolder scratch;
    std::vector<BYTE> bin;
    if (const ExitCode converted = ConvertInScratch(hexPath, scratch, bin, nullptr); converted != ExitCode::Ok)
        return converted;

    const std::span<const BYTE> expected = CarriedData(bin);
    const auto [mine, theirs] = std::mismatch(carried->begin(), carried->end(), expected.begin(), expected.end());
    if (mine != carried->end() || theirs != expected.end()) {
        const auto at = static_cast<std::size_t>(mine - carried->begin());
        if (mine != carried->end() && theirs != expected.end())
            Console::Error(codPath + " differs from " + hexPath + " at image byte " + std::to_string(at));
        else
            Console::Error(codPath + " carries " + std::to_string(carried->size()) + " image bytes, " + hexPath +
                           " converts to " + std::to_string(expected.size()));
        return ExitCode::BadInput;
    }
    Console::Out(codPath + " carries the image of " + hexPath + "\n");
    return ExitCode::Ok;
}
