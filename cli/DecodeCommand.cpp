// "decode FILE.cod [-o FILE.bin]": the image a COD carries, key removed; into a file, or into a
// pipe on stdout.
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"
#include "OutputFile.h"

#include "image/CodImage.h"

#include <cstdio>

ExitCode RunDecode(const Arguments& arguments)
{
    const std::string& codPath = arguments.operands.front();
    if (arguments.output.empty() && Console::StdoutIsTerminal()) {
        Console::Error("the image is binary: name a file with -o, or send it into a pipe");
        return ExitCode::Usage;
    }
    std::vector<BYTE> cod;
    if (const ExitCode read = ReadInputFile(codPath, cod); read != ExitCode::Ok)
        return read;
    const std::optional<std::vector<BYTE>> image = DecodeCod(cod);
    if (!image) {
        Console::Error(codPath + ": not a COD image: " + std::to_string(cod.size()) +
                       " bytes, shorter than its 256-byte key");
        return ExitCode::BadInput;
    }
    if (!arguments.output.empty())
        return WriteOutputFile(arguments.output, *image);
    // A COD image of its key alone carries nothing; an empty vector has no data to hand over.
    const bool written = image->empty() || std::fwrite(image->data(), 1, image->size(), stdout) == image->size();
    if (!written || std::fflush(stdout) != 0) {
        Console::Error("the image could not be written to stdout");
        return ExitCode::Io;
    }
    return ExitCode::Ok;
}
