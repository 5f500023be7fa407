// The record a port HANDLE points at, and the table of live handles. Callers hold handles for a
// long time and may pass one that was closed (or never was a port); the table lets every call
// tell those apart from a live port without touching freed memory.
#pragma once

#include "Comm.h"

#include <memory>

namespace comm {

struct CommPort {
    int m_fd = -1;
#ifdef _WIN32
    void* m_system = nullptr;  // the system's handle of the port
#endif
    COMMTIMEOUTS m_timeouts{};  // all 0 until set: reads and writes wait without limit
    // The DCB as last applied. GetCommState reports from it the fields a tty has no room for
    // (XonLim, ErrorChar, fNull...), so that a Get after a Set gives back what was set.
    DCB m_dcb;
};

// Takes ownership of port and returns its handle.
HANDLE AdoptPort(std::unique_ptr<CommPort> port);
// The live port behind handle; nullptr for INVALID_HANDLE_VALUE, nullptr, a closed handle or any
// other pointer. (A closed handle's address may come back for a port opened later; from then on
// it is that port's handle.)
CommPort* FindPort(HANDLE handle);
// Removes handle from the table and hands its port back; nullptr when it was not live.
std::unique_ptr<CommPort> ReleasePort(HANDLE handle);

}  // namespace comm
