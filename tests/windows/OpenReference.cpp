// "Открыть" without the window: the library's Convert, then the COD image beside the BIN, as the
// main window's handler does them in a fresh process. Built for Linux and for Windows, so that the
// images the two builds make from one HEX file can be compared byte for byte.
#include "hexconv/Trovix.h"
#include "image/CodFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_reference FILE.hex\n");
        return 2;
    }
    const CString path(argv[1]);
    Convert(path);
    if (!converter.m_bImageWritten)
        return 1;
    const CString failure = WriteCodFile(path, converter.m_strImagePath);
    if (!failure.IsEmpty()) {
        std::fprintf(stderr, "%s\n", static_cast<LPCTSTR>(failure));
        return 1;
    }
    return 0;
}
