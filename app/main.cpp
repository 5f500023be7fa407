#include "ProgramOptions.h"

#include "platform/afx/WinApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
#ifndef _WIN32  // a Windows window program has no console to print to
    if (const auto text = InfoRequested(argc, argv)) {
        std::fputs(text->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 74;
    }
#endif
    return AfxWinMain(argc, argv);
}
