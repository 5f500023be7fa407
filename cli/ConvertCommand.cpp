// "convert FILE.hex": the BIN and COD images beside the source, as "Открыть" makes them: the same
// library, the same encoder, and in a fresh process the first 256 values of the sequence as key.
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"

#include "image/CodFile.h"

ExitCode RunConvert(const Arguments& arguments)
{
    const std::string& hexPath = arguments.operands.front();
    if (const ExitCode converted = ConvertHexFile(hexPath); converted != ExitCode::Ok)
        return converted;
    if (const ExitCode encoded = WriteCodBeside(hexPath); encoded != ExitCode::Ok)
        return encoded;
    const std::string binPath = BinPathOfLastConversion();
    Console::Out(binPath + "\n" + CodPathFor(binPath.c_str()).str() + "\n");
    return ExitCode::Ok;
}
