// Message maps as typed tables. Each class that handles messages keeps a constexpr array of
// entries and returns it, chained to its base's map, from GetThisMessageMap(). An entry holds a
// typed pointer to the handler, so a handler of the wrong signature does not compile; the entry
// makers below are named after the messages they bind.
#pragma once

#include "AfxTypes.h"

#include <span>
#include <variant>

class CCmdTarget;

using AfxPmsgVoid = void (CCmdTarget::*)();
using AfxPmsgTimer = void (CCmdTarget::*)(UINT_PTR);
using AfxPmsgSysCommand = void (CCmdTarget::*)(UINT, LPARAM);
using AfxPmsgQueryIcon = HCURSOR (CCmdTarget::*)();
using AfxHandler = std::variant<AfxPmsgVoid, AfxPmsgTimer, AfxPmsgSysCommand, AfxPmsgQueryIcon>;

struct AFX_MSGMAP_ENTRY {
    UINT message;
    UINT code;         // WM_COMMAND: the notification (BN_CLICKED, CBN_SELCHANGE)
    UINT id;           // WM_COMMAND: the control or command id
    bool fromControl;  // the id must name a control of the window's template
    AfxHandler handler;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* base;
    std::span<const AFX_MSGMAP_ENTRY> entries;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Routes a command (WM_COMMAND with id and notification code) to this target's map.
    // TRUE when an entry took it.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

protected:
    // The first entry of the map chain that takes the message, or nullptr.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
    // Calls an entry's handler with the message's parameters; returns the handler's result.
    LRESULT CallHandler(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam);
};

// Entry makers. T is the class whose member handles the message; its pointer is converted to
// the base class's type as the table requires, which only compiles when T is a CCmdTarget.
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_WM_SYSCOMMAND(void (T::*handler)(UINT, LPARAM))
{
    return {WM_SYSCOMMAND, 0, 0, false, static_cast<AfxPmsgSysCommand>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_WM_DESTROY(void (T::*handler)())
{
    return {WM_DESTROY, 0, 0, false, static_cast<AfxPmsgVoid>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_WM_PAINT(void (T::*handler)())
{
    return {WM_PAINT, 0, 0, false, static_cast<AfxPmsgVoid>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_WM_QUERYDRAGICON(HCURSOR (T::*handler)())
{
    return {WM_QUERYDRAGICON, 0, 0, false, static_cast<AfxPmsgQueryIcon>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_WM_TIMER(void (T::*handler)(UINT_PTR))
{
    return {WM_TIMER, 0, 0, false, static_cast<AfxPmsgTimer>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_COMMAND(UINT id, void (T::*handler)())
{
    return {WM_COMMAND, BN_CLICKED, id, false, static_cast<AfxPmsgVoid>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_BN_CLICKED(UINT id, void (T::*handler)())
{
    return {WM_COMMAND, BN_CLICKED, id, true, static_cast<AfxPmsgVoid>(handler)};
}
template <class T>
constexpr AFX_MSGMAP_ENTRY ON_CBN_SELCHANGE(UINT id, void (T::*handler)())
{
    return {WM_COMMAND, CBN_SELCHANGE, id, true, static_cast<AfxPmsgVoid>(handler)};
}
