// HEX to BIN through libTrovix.so, as "Открыть" does it, and what came of it. The library
// returns nothing and says what went wrong on its own (through the prompts, on stderr here);
// the tool needs an outcome for its exit code, and takes it from the library's converter.
#pragma once

#include "ExitCodes.h"

#include "platform/afx/CString.h"

#include <string>
#include <vector>

// Whether the last Convert made a BIN image (the library's converter says so), and if not, which
// kind of failure it was.
ExitCode ConversionOutcome();
// Where the last Convert put, or would have put, its BIN image.
std::string BinPathOfLastConversion();

// Converts hexPath into the BIN image beside it (hexPath's last three characters replaced by
// "bin"). Ok, or the failure with a line on stderr.
ExitCode ConvertHexFile(const std::string& hexPath);

// A folder of the tool's own under $TMPDIR, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool IsMade() const { return !m_path.empty(); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Converts hexPath in a scratch folder, so nothing is left beside it: the HEX text is copied
// there under its own name and converted by the library; the BIN image's bytes come back.
// With codPath non-null the COD image is made there too, through the same encoder as "Открыть",
// and *codPath names it (valid while scratch lives).
ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::vector<BYTE>& bin,
                          std::string* codPath);

// Reads a whole file; NoInput with a line on stderr when it cannot.
ExitCode ReadInputFile(const std::string& path, std::vector<BYTE>& bytes);

// The COD step of "Открыть" on the BIN image the last Convert of hexPath made; Ok or the failure
// with a line on stderr.
ExitCode WriteCodBeside(const std::string& hexPath);
// The exit code for a message of the COD step.
ExitCode CodFailureCode(const CString& failure);
