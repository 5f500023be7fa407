// "convert FILE.hex": the BIN and COD images beside the source, as "Открыть" makes them: the same
// library, the same encoder, and in a fresh process the first 256 values of the sequence as key.
// Both images are checked before anything is written: neither may be the source, nor each other,
// nor anything but a file.
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"
#include "FileClash.h"
#include "SystemSeam.h"

#include "image/CodFile.h"

ExitCode RunConvert(const Arguments& arguments)
{
    const std::string& hexPath = arguments.operands.front();
    const std::string binPath = BinPathFor(hexPath);
    const std::string codPath = CodPathFor(binPath.c_str()).str();
    const std::vector<CommandFile> outputs = {{"the BIN image", binPath}, {"the COD image", codPath}};
    if (const ExitCode clash = CheckFileClash({{"the HEX source", hexPath}}, outputs); clash != ExitCode::Ok)
        return clash;
    for (const CommandFile& output : outputs) {
        if (SystemSeam::HoldsOtherThanAFile(output.path)) {
            Console::Error(output.path + ": not a regular file; nothing written");
            return ExitCode::CannotCreate;
        }
    }

    if (const ExitCode converted = ConvertHexFile(hexPath); converted != ExitCode::Ok)
        return converted;
    if (const ExitCode encoded = WriteCodBeside(hexPath); encoded != ExitCode::Ok)
        return encoded;
    const std::string madeBin = BinPathOfLastConversion();
    Console::Out(madeBin + "\n" + CodPathFor(madeBin.c_str()).str() + "\n");
    return ExitCode::Ok;
}
