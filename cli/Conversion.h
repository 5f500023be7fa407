// HEX to BIN through libTrovix.so, as "Открыть" does it, and what came of it. The library
// returns nothing and says what went wrong on its own, through the prompts; the tool holds those
// messages while the library runs and makes of them an exit code and one line on stderr.
#pragma once

#include "ExitCodes.h"
#include "ToolPrompts.h"

#include "platform/afx/CString.h"
#include "platform/afx/File.h"

#include <string>
#include <vector>

// Where the last Convert put, or would have put, its BIN image.
std::string BinPathOfLastConversion();
// The BIN image's name for a HEX source by the library's rule: the source's last three characters
// (never more than its file name has) replaced by "bin".
std::string BinPathFor(const std::string& hexPath);

// What one conversion came to: its exit code, and the line for stderr (empty when there is
// nothing to say). messages are what the library showed, in order: the record numbers of records
// that did not begin with ':', and the message that ended a failed conversion.
// place is where the library's reading stopped (its converter says so after Convert): a bad HEX
// file is then told as "FILE:LINE: reason", the form of compilers; without a line (0), by the
// library's own words.
struct ConversionVerdict {
    ExitCode code = ExitCode::Ok;
    std::string line;
};
struct HexStopPlace {
    unsigned line = 0;                     // 1 for the first; 0 when not known
    bool badCharacter = false;             // the record there was spoilt by a character that is no digit
    char character = 0;                    // that character
    std::vector<unsigned> misplacedLines;  // of the records that did not begin with ':'
};
ConversionVerdict JudgeConversion(const std::string& hexPath, const std::string& binPath, bool imageWritten,
                                  const std::vector<HeldMessage>& messages, const HexStopPlace& place = {});

// Converts hexPath into the BIN image beside it. Ok, or the failure with one line on stderr.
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
// there under its own name, a block at a time, and converted by the library; binPath names the
// BIN image made there. With codPath non-null the COD image is made there too, through the same
// encoder as "Открыть", and *codPath names it. Both are valid while scratch lives.
ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::string& binPath,
                          std::string* codPath);
// The same, with the BIN image's bytes read back into bin.
ExitCode ConvertInScratch(const std::string& hexPath, const ScratchFolder& scratch, std::vector<BYTE>& bin,
                          std::string* codPath);

// Opens an input file for reading: a regular file only. NoInput with a line on stderr when it
// cannot be.
ExitCode OpenInputFile(const std::string& path, CFile& file);
// Reads a whole file; NoInput with a line on stderr when it cannot.
ExitCode ReadInputFile(const std::string& path, std::vector<BYTE>& bytes);

// The COD step of "Открыть" on the BIN image the last Convert of hexPath made; Ok or the failure
// with a line on stderr.
ExitCode WriteCodBeside(const std::string& hexPath);
