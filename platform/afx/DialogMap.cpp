/*
 * Walks a dialog's message map and each base map it chains to, to find a control the template
 * lacks and to tell whether a command id is bound.
 */
#include "DialogMap.h"

#include "WinApp.h"

namespace {

bool MapBindsCommand(const AFX_MSGMAP* map, UINT id)
{
    for (; map; map = map->base)
        for (const AFX_MSGMAP_ENTRY& entry : map->entries)
            if (entry.message == WM_COMMAND && entry.id == id)
                return true;
    return false;
}

}  // namespace

std::optional<UINT> AfxControlMissingFromTemplate(const CDialog& dialog, const std::function<bool(UINT)>& hasControl)
{
    // The first missing id in map order wins, with derived maps checked before their bases.
    for (const AFX_MSGMAP* map = dialog.GetMessageMap(); map; map = map->base)
        for (const AFX_MSGMAP_ENTRY& entry : map->entries)
            if (entry.fromControl && !hasControl(entry.id))
                return entry.id;
    return std::nullopt;
}

bool AfxCommandIsHandled(const CDialog& dialog, UINT id)
{
    if (MapBindsCommand(dialog.GetMessageMap(), id))
        return true;
    const CWinApp* app = AfxGetApp();
    // With no application object, only the dialog's own maps count.
    return app && MapBindsCommand(app->GetMessageMap(), id);
}
