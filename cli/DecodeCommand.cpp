// "decode FILE.cod [-o FILE.bin|-]": the image a COD carries, key removed; into a file, or into a
// pipe on stdout. The COD image is read a block at a time and never beyond the largest image a
// COD carries, so a huge file costs neither memory nor time.
#include "CodInput.h"
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"
#include "FileClash.h"
#include "OutputFile.h"

#include "image/CodFile.h"
#include "image/CodImage.h"
#include "platform/afx/File.h"

ExitCode RunDecode(const Arguments& arguments)
{
    const std::string& codPath = arguments.operands.front();
    const std::string output = arguments.output.empty() ? OutputFile::kStandardOutput : arguments.output;
    const bool toStdout = output == OutputFile::kStandardOutput;
    if (toStdout && Console::StdoutIsTerminal()) {
        Console::Error("the image is binary: name a file with -o, or send it into a pipe");
        return ExitCode::Usage;
    }
    std::vector<CommandFile> outputs;
    if (!toStdout)
        outputs.push_back({"-o", output});
    if (const ExitCode clash = CheckFileClash({{"the COD image", codPath}}, outputs); clash != ExitCode::Ok)
        return clash;

    CFile cod;
    if (const ExitCode opened = OpenCodInput(codPath, cod); opened != ExitCode::Ok)
        return opened;

    OutputFile out;
    if (const ExitCode opened = out.Open(output); opened != ExitCode::Ok)
        return opened;
    FileSource source(cod);
    const CodResult decoded = DecodeCod(source, out);
    if (decoded == CodResult::WriteFailed)
        return out.Finish();  // names the reason
    if (decoded != CodResult::Done) {
        out.Abandon();
        return ReportCodReadFailure(codPath, decoded);
    }
    return out.Finish();
}
