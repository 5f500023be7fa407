/*
 * Turns the device's own reply into the bytes that actually go out, applying the reply faults in a
 * fixed order, but only for commands the fault list covers.
 */
#include "Faults.h"

namespace qk6120 {

bool FaultsCover(const Faults& faults, std::uint8_t command)
{
    // An empty command list covers every command, so faults set without a list reach all replies.
    return faults.commands.empty() || faults.commands.find(static_cast<char>(command)) != std::string::npos;
}

ShapedReply ShapeReply(Bytes reply, std::uint8_t command, const Faults& faults, std::mt19937& random)
{
    if (!FaultsCover(faults, command))
        return ShapedReply{std::move(reply), {}};

    if (faults.garbage) {
        if (!faults.garbageBytes.empty()) {
            reply = faults.garbageBytes;
        } else {
            std::uniform_int_distribution<int> byte(0, 255);
            for (std::uint8_t& b : reply)
                b = static_cast<std::uint8_t>(byte(random));
        }
    }
    // A negative count leaves the reply whole, as does a count at or past its length; a 3-byte
    // reply with shortReply 1 keeps only its first byte.
    if (faults.shortReply >= 0 && static_cast<std::size_t>(faults.shortReply) < reply.size())
        reply.resize(static_cast<std::size_t>(faults.shortReply));
    if (faults.silent)
        reply.clear();

    const auto delay = faults.late.count() > 0 ? faults.late : std::chrono::milliseconds(0);
    const auto gap = faults.trickle.count() > 0 ? faults.trickle : std::chrono::milliseconds(0);
    return ShapedReply{std::move(reply), delay, gap};
}

}  // namespace qk6120
