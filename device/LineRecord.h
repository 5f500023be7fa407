// What the status exchanges remember of a line from one exchange to the next. A reply that was
// given up on may still be coming in; the next exchange lets it pass before its command goes out,
// so that its bytes are never read as the next command's reply. Whoever holds a port keeps one
// record beside it, and starts a fresh one with every port it opens.
#pragma once

#include <chrono>
#include <optional>

struct LineRecord {
    // When a byte last came in, as far as the exchanges saw it.
    std::optional<std::chrono::steady_clock::time_point> lastByte;
    // Bytes came that were no whole reply (a reply cut short, a wrong echo, bytes after a reply or
    // before a command): the device may still be sending. Cleared once the line has been quiet
    // for one read time-out.
    bool talking = false;
};
