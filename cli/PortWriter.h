// One port's share of "write": the write command of "Запись" on a port of its own, run on a
// thread of its own. Nothing here touches the runtime's sequence: the image, filler included, is
// made once before the threads start.
#pragma once

#include "DevicePort.h"
#include "WriteReport.h"

#include "device/FirmwareImage.h"

#include <atomic>
#include <optional>
#include <string>

class Journal;
class ProgressView;

struct PortWriteJob {
    std::size_t index = 0;  // the port's place in the view
    std::string port;
    HANDLE line = INVALID_HANDLE_VALUE;
    const FirmwareImage* image = nullptr;
    ProgressView* view = nullptr;
    Journal* journal = nullptr;  // may be null
    // Set (to the signal's number) when the write is to stop after the block on the line.
    const std::atomic<int>* stopSignal = nullptr;
};

PortResult RunPortWrite(const PortWriteJob& job);

// The outcome of one port's write: the write command's result, the last block's reply (nothing
// when none came), whether the line was lost (hung up) on the way, and the signal that stopped it
// (0 when none).
PortResult JudgeWrite(const std::string& port, const WriteResult& result, std::optional<BYTE> lastReply, bool lineLost,
                      int stopSignal = 0);

// True when a transfer on this thread found the line gone (hang-up, device unplugged) since the
// last error was cleared.
bool LineLostOnThisThread();
