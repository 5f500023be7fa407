#include "PortWriter.h"

#include "Journal.h"
#include "ProgressView.h"

#include "device/WriteCommand.h"
#include "platform/afx/LastError.h"

#include <chrono>

bool LineLostOnThisThread()
{
    return GetLastError() == ERROR_DEV_NOT_EXIST;
}

PortResult JudgeWrite(const std::string& port, const WriteResult& result, std::optional<BYTE> lastReply, bool lineLost)
{
    PortResult judged;
    judged.port = port;
    switch (result.outcome) {
    case WriteOutcome::Completed:
        break;
    case WriteOutcome::NoAnswer:
        judged.code = lineLost ? ExitCode::Io : ExitCode::NoAnswer;
        judged.message =
            lineLost ? "the line was lost before the write began" : "the device does not answer: no echo to \"W\"";
        break;
    case WriteOutcome::Rejected:
        judged.block = result.block;
        if (lastReply) {
            judged.code = ExitCode::Rejected;
            judged.message = "the device rejected block " + std::to_string(result.block);
        } else if (lineLost) {
            judged.code = ExitCode::Io;
            judged.message = "the line was lost (hang-up) at block " + std::to_string(result.block);
        } else {
            judged.code = ExitCode::Rejected;
            judged.message = "the device stopped answering at block " + std::to_string(result.block);
        }
        break;
    }
    return judged;
}

PortResult RunPortWrite(const PortWriteJob& job)
{
    using Clock = std::chrono::steady_clock;
    FlushFileBuffers(job.line);
    DrainInput(job.line);
    SetLastError(ERROR_SUCCESS);

    Clock::time_point blockStart = Clock::now();
    std::optional<BYTE> lastReply;
    const WriteResult result = WriteImage(
        job.line, job.image->header, job.image->Blocks(), [&](int) { blockStart = Clock::now(); },
        [&](const BlockReply& reply) {
            lastReply = reply.reply;
            if (job.journal) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - blockStart).count();
                job.journal->Record(job.port, reply, static_cast<long long>(ms));
            }
            const bool rejected = !reply.reply || (*reply.reply == kBlockRejected && reply.sum != kBlockRejected);
            if (!rejected)
                job.view->BlockDone(job.index, reply.block);
        });
    const bool lineLost = LineLostOnThisThread();
    if (result.outcome == WriteOutcome::Completed)
        FlushFileBuffers(job.line);
    return JudgeWrite(job.port, result, lastReply, lineLost);
}
