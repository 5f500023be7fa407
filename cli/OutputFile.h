// An output of the tool: a file that appears whole or not at all (written beside its name under a
// temporary name and put in its place only when every byte is out), or standard output for "-".
// Every write is checked; the first failure ends the output, and its reason is what the user is
// told.
#pragma once

#include "ExitCodes.h"

#include "image/ByteStream.h"
#include "platform/afx/AfxTypes.h"

#ifdef _WIN32
#include "platform/afx/AtomicFile.h"
#endif

#include <string>

class OutputFile : public ByteSink {
public:
    // The name that stands for standard output.
    static constexpr const char* kStandardOutput = "-";

    OutputFile() = default;
    ~OutputFile() override;  // a file not finished is thrown away
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Ok; CannotCreate when the file cannot be made (a folder or a device in the way included),
    // Io when the disk is full; a line on stderr says which and why.
    ExitCode Open(const std::string& path);
    // False once anything failed to get out.
    bool Write(const BYTE* bytes, std::size_t size) override;
    // The file takes its name; Ok, or the failure with its line on stderr (Io for a full disk). A
    // failure of standard output is left for the program's end, which names it once.
    ExitCode Finish();
    // Throws away what was written into a file.
    void Abandon();

private:
    ExitCode Report(DWORD error);

    std::string m_path;
    bool m_stdout = false;
    bool m_failed = false;
    DWORD m_error = 0;
#ifdef _WIN32
    CAtomicFile m_file;
#else
    int m_fd = -1;
    std::string m_temporary;
#endif
};
