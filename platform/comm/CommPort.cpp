#include "CommPort.h"

#include <mutex>
#include <unordered_set>

namespace comm {

namespace {

// Guarded because handles are plain pointers that any thread may pass in; the table itself is
// the only shared state of the layer besides the path resolver.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_set<CommPort*>& Table()
{
    static std::unordered_set<CommPort*> table;
    return table;
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<CommPort> port)
{
    const std::lock_guard guard(TableLock());
    CommPort* raw = port.release();
    Table().insert(raw);
    return raw;
}

CommPort* FindPort(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const std::lock_guard guard(TableLock());
    auto* port = static_cast<CommPort*>(handle);
    return Table().contains(port) ? port : nullptr;
}

std::unique_ptr<CommPort> ReleasePort(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const std::lock_guard guard(TableLock());
    auto* port = static_cast<CommPort*>(handle);
    if (Table().erase(port) == 0)
        return nullptr;
    return std::unique_ptr<CommPort>(port);
}

}  // namespace comm
