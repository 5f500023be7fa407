#include "RememberedPort.h"

#include "platform/afx/WinApp.h"

std::string PortNameAt(int index)
{
    if (index < 0 || index > 3)
        return {};
    return "Com" + std::to_string(index + 1);
}

std::string UnchosenPortText()
{
    const CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return "no port is chosen";
    // The text as written, so that a value no number can hold is shown whole.
    const std::string value = app->GetProfileString(kPortSection, kPortEntry).str();
    return std::string(kPortEntry) + "=" + value + " in " + app->GetProfilePath().str() +
           " names no port (0 to 3 stand for Com1 to Com4)";
}
