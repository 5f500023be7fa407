/*
 * Runs one port's image write and turns its outcome into a PortResult. RunPortWrite flushes and
 * drains the line, then runs WriteImage with callbacks. These time each block, journal it, update
 * the progress view, report stray bytes and poll the stop signal. Afterwards it reads the thread's
 * last error to see whether the line was lost. JudgeWrite maps the outcome, the last reply and
 * that flag to an exit code, an ending and a message.
 */
#include "PortWriter.h"

#include "Journal.h"
#include "ProgressView.h"
#include "SystemSeam.h"

#include "device/WriteCommand.h"
#include "platform/afx/LastError.h"

#include <chrono>
#include <cstdio>

bool LineLostOnThisThread()
{
    // The last error is per thread, so this reads only what this thread's write left.
    return GetLastError() == ERROR_DEV_NOT_EXIST;
}

namespace {

std::string Hex(BYTE byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

PortResult JudgeWrite(const std::string& port, const WriteResult& result, std::optional<BYTE> lastReply, bool lineLost,
                      int stopSignal)
{
    PortResult judged;
    judged.port = port;
    switch (result.outcome) {
    case WriteOutcome::Completed:
        break;
    case WriteOutcome::NoAnswer:
        // No echo at all is an Io failure when the line was lost, NoAnswer otherwise.
        judged.code = lineLost ? ExitCode::Io : ExitCode::NoAnswer;
        judged.ending = lineLost ? WriteEnding::LineLost : WriteEnding::NoAnswer;
        judged.message =
            lineLost ? "the line was lost before the write began" : "the device does not answer: no echo to \"W\"";
        break;
    case WriteOutcome::Rejected:
        judged.block = result.block;
        // A last reply means the device answered and refused the block. No reply with a lost line
        // is Io. No reply otherwise means the device went quiet, which keeps the Rejected code.
        if (lastReply) {
            judged.code = ExitCode::Rejected;
            judged.ending = WriteEnding::Rejected;
            judged.message = "the device rejected block " + std::to_string(result.block);
        } else if (lineLost) {
            judged.code = ExitCode::Io;
            judged.ending = WriteEnding::LineLost;
            judged.message = "the line was lost (hang-up) at block " + std::to_string(result.block);
        } else {
            judged.code = ExitCode::Rejected;
            judged.ending = WriteEnding::NoAnswer;
            judged.message = "the device stopped answering at block " + std::to_string(result.block);
        }
        break;
    case WriteOutcome::Unmatched:
        judged.block = result.block;
        judged.code = ExitCode::Rejected;
        judged.ending = WriteEnding::Unmatched;
        judged.message = "the device's replies could not be matched to its blocks: an unasked byte " +
                         Hex(result.stray.value_or(0)) + " came at block " + std::to_string(result.block);
        break;
    case WriteOutcome::Interrupted:
        judged.block = result.block;
        // The exit code comes from the signal that stopped the write.
        judged.code = StopSignalCode(stopSignal);
        judged.ending = WriteEnding::Interrupted;
        judged.message = "interrupted at block " + std::to_string(result.block);
        break;
    }
    return judged;
}

PortResult RunPortWrite(const PortWriteJob& job)
{
    using Clock = std::chrono::steady_clock;
    // Pending output is flushed and waiting input dropped, so old bytes are not taken as replies.
    // The last error is cleared, so a lost line is judged on this write alone.
    FlushFileBuffers(job.line);
    DrainInput(job.line);
    SetLastError(ERROR_SUCCESS);

    Clock::time_point blockStart = Clock::now();
    std::optional<BYTE> lastReply;
    WriteEvents events;
    // The timer restarts before each block, so ms covers one block's send and reply.
    events.beforeBlock = [&](int) { blockStart = Clock::now(); };
    events.afterBlock = [&](const BlockReply& reply) {
        // Holds the latest block's reply, or none when that block got none; JudgeWrite uses it to
        // tell a refusal from silence.
        lastReply = reply.reply;
        if (job.journal) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - blockStart).count();
            job.journal->Record(job.port, reply, static_cast<long long>(ms));
        }
        // No reply counts as rejection. A kBlockRejected reply counts only when the block's sum
        // differs from kBlockRejected; when the sum equals it, the reply is taken as done.
        const bool rejected = !reply.reply || (*reply.reply == kBlockRejected && reply.sum != kBlockRejected);
        if (!rejected)
            job.view->BlockDone(job.index, reply.block);
    };
    events.stray = [&](const StrayByte& stray) {
        if (job.journal)
            job.journal->Append(JournalStrayLine(job.port, stray, SystemSeam::LocalTimeStamp()));
        job.view->Stray(job.index, stray);
    };
    // The stop flag is polled between blocks. With no flag, the write is never stopped.
    events.stopRequested = [&] { return job.stopSignal && job.stopSignal->load() != 0; };

    const WriteResult result = WriteImage(job.line, job.image->header, job.image->Blocks(), events);
    // Read right after WriteImage, before another call can overwrite the thread's last error.
    const bool lineLost = LineLostOnThisThread();
    // Only a completed write is flushed again, so its last bytes leave before the result is given.
    if (result.outcome == WriteOutcome::Completed)
        FlushFileBuffers(job.line);
    const PortResult judged =
        JudgeWrite(job.port, result, lastReply, lineLost, job.stopSignal ? job.stopSignal->load() : 0);
    // An interrupted write gets a journal line such as "Com2 interrupted at block 57".
    if (job.journal && result.outcome == WriteOutcome::Interrupted)
        job.journal->Append(job.port + " " + judged.message);
    return judged;
}
