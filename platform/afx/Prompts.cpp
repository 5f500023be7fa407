#include "Prompts.h"

#include "WinApp.h"

#include <cstdio>

namespace {

// Used until the window system installs its own: say it on stderr and answer OK.
class StderrPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT) override
    {
        std::fprintf(stderr, "%s: %s\n", static_cast<LPCTSTR>(caption), static_cast<LPCTSTR>(text));
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path.Empty();
        return FALSE;
    }
};

AfxPrompts* installed = nullptr;
AfxPrompts* platformPrompts = nullptr;

}  // namespace

void AfxSetPlatformPrompts(AfxPrompts* prompts)
{
    platformPrompts = prompts;
}

AfxPrompts& AfxGetPrompts()
{
    static StderrPrompts fallback;
    if (installed)
        return *installed;
    return platformPrompts ? *platformPrompts : fallback;
}

AfxPrompts* AfxSetPrompts(AfxPrompts* prompts)
{
    AfxPrompts* previous = installed;
    installed = prompts;
    return previous;
}

int AfxMessageBox(LPCTSTR text, UINT type)
{
    return AfxGetPrompts().MessageBox(CString(text), CString(AfxGetAppName()), type);
}
