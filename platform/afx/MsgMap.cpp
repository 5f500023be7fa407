/*
 * Looks up and calls handlers in the typed message maps. FindEntry starts at the object's own map
 * and follows each base link, returning the first entry for the message. For WM_COMMAND, the
 * notification code and the id must match as well. As a result, a derived class's entry hides a
 * base class's entry for the same message. CallHandler visits the handler variant and passes only
 * the parameters that handler's signature takes. OnCmdMsg joins the two steps for commands.
 */
#include "MsgMap.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map has no base and no entries, so every chain ends here.
    static constexpr AFX_MSGMAP map{nullptr, {}};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base) {
        for (const AFX_MSGMAP_ENTRY& entry : map->entries) {
            if (entry.message != message)
                continue;
            if (message == WM_COMMAND && (entry.code != code || entry.id != id))
                continue;
            return &entry;
        }
    }
    return nullptr;
}

LRESULT CCmdTarget::CallHandler(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam)
{
    struct Caller {
        CCmdTarget* target;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT operator()(AfxPmsgVoid pm) const
        {
            (target->*pm)();
            return 0;
        }
        LRESULT operator()(AfxPmsgTimer pm) const
        {
            (target->*pm)(static_cast<UINT_PTR>(wParam));
            return 0;
        }
        LRESULT operator()(AfxPmsgSysCommand pm) const
        {
            (target->*pm)(static_cast<UINT>(wParam), lParam);
            return 0;
        }
        // The cursor handle goes back to the caller through LRESULT; the other handlers all yield
        // 0.
        LRESULT operator()(AfxPmsgQueryIcon pm) const { return reinterpret_cast<LRESULT>((target->*pm)()); }
    };
    return std::visit(Caller{this, wParam, lParam}, entry.handler);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_COMMAND, code, id);
    if (!entry)
        return FALSE;
    // Command handlers take no parameters, so zeros stand in for both.
    CallHandler(*entry, 0, 0);
    return TRUE;
}
