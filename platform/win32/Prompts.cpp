// Message boxes and the open-file dialog as the system shows them.
#include "System.h"

#include "platform/afx/Prompts.h"

namespace {

class SystemPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, UINT type) override
    {
        return w32::ShowMessageBox(text.str(), caption.str(), type);
    }

    BOOL OpenFile(const CString& filter, DWORD flags, CString& path) override
    {
        std::string chosen;
        const bool ok = w32::OpenFileName(filter.str(), flags, chosen);
        path = chosen;
        return ok ? TRUE : FALSE;
    }
};

SystemPrompts systemPrompts;

// The system's prompts replace the text-only ones as soon as the binding loads.
const bool installed = [] {
    AfxSetPlatformPrompts(&systemPrompts);
    return true;
}();

}  // namespace
