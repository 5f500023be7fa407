// What a command-line conversion does, as a whole program: the library's Convert, then the COD
// image through WriteCodFile, linking the library, the image code and the framework core only.
// Usage: hexconv_convert [--memory] SOURCE.hex
//   --memory: prints to stderr the resident size before the conversion and the peak after it.
#include "hexconv/Trovix.h"
#include "image/CodFile.h"
#include "platform/afx/Prompts.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A figure of /proc/self/status, in KiB.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool memory = argc == 3 && std::strcmp(argv[1], "--memory") == 0;
    if (argc != 2 && !memory) {
        std::fprintf(stderr, "usage: hexconv_convert [--memory] SOURCE.hex\n");
        return 2;
    }
    const char* source = argv[argc - 1];
    const long before = memory ? StatusKiB("VmRSS:") : 0;

    Convert(CString(source));
    if (!converter.m_bImageWritten)
        return 1;
    const CString failure = WriteCodFile(CString(source), converter.m_strImagePath);
    if (!failure.IsEmpty()) {
        AfxMessageBox(failure);
        return 1;
    }
    if (memory)
        std::fprintf(stderr, "rss before %ld KiB, peak %ld KiB\n", before, StatusKiB("VmHWM:"));
    return 0;
}
