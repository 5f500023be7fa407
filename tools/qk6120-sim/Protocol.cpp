/*
 * Runs the device's side of the protocol one received byte at a time: Take counts the byte and
 * passes it to the handler for the current phase (command, header or block). A known command gets
 * a reply built from the device state and shaped by the faults. A "W" whose shaped reply starts
 * with "W" opens a write record and moves on to the header; after that, every block is stored and
 * answered. EndWrite returns the machine to the command phase and marks the action. Notes pile up
 * until TakeNotes collects them.
 */
#include "Protocol.h"

#include "Replies.h"

#include <cstdio>

namespace qk6120 {

namespace {

std::string Hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

const char* EndName(WriteEnd end)
{
    switch (end) {
    case WriteEnd::InProgress:
        return "in progress";
    case WriteEnd::Complete:
        return "complete";
    case WriteEnd::Rejected:
        return "rejected";
    case WriteEnd::HungUp:
        return "hung up";
    case WriteEnd::Abandoned:
        return "abandoned (line idle)";
    }
    return "?";
}

}  // namespace

Protocol::Protocol(std::uint32_t seed) : m_random(seed) {}

Action Protocol::Take(std::uint8_t byte, const DeviceState& state, const Faults& faults)
{
    ++m_counters.bytesReceived;
    switch (m_phase) {
    case Phase::Command:
        return TakeCommand(byte, state, faults);
    case Phase::Header:
        return TakeHeaderByte(byte, faults);
    case Phase::Block:
        return TakeBlockByte(byte, state, faults);
    }
    return {};
}

Action Protocol::TakeCommand(std::uint8_t byte, const DeviceState& state, const Faults& faults)
{
    // Every byte taken in the command phase is counted by its value, unknown bytes included,
    // before the check.
    ++m_counters.byCommand[byte];
    if (!IsCommand(byte)) {
        ++m_counters.unknown;
        AddNote("unknown command byte " + Hex(byte) + " ignored");
        return {};
    }
    ++m_counters.commands;

    Bytes reply;
    switch (byte) {
    case kCmdReadings:
        reply = ReadingsReply(state.readings);
        break;
    case kCmdFlags:
        reply = FlagsReply(state.flags);
        break;
    case kCmdBattery:
        reply = BatteryReply(state.battery);
        break;
    case kCmdVersion:
        reply = VersionReply(state.version);
        break;
    default:  // "E" and "W" answer with themselves
        reply = Bytes{byte};
        break;
    }

    ShapedReply shaped = ShapeReply(std::move(reply), byte, faults, m_random);
    Action action{std::move(shaped.bytes), shaped.delay, shaped.gap};
    if (byte != kCmdWrite)
        return action;

    // The sender goes on with the header only when its first reply byte is "W"; taking the write
    // on any other answer would swallow the status queries that follow as header bytes.
    if (action.reply.empty() || action.reply.front() != kCmdWrite) {
        AddNote("write not taken: no \"W\" echo went out");
        return action;
    }
    // The record is opened only once the echo is known to go out, and only here does the phase
    // leave Command, so m_writes.back() in the header and block handlers is this write.
    m_writes.emplace_back();
    ++m_counters.writesStarted;
    m_phase = Phase::Header;
    AddNote("write started");
    if (faults.stray == Faults::Stray::AfterEcho)
        AddStray(faults, "the echo", action);
    // With hangUpAfterBlocks 0, the write ends at the echo: the line closes after the echo and any
    // stray have gone out, and the phase is back to commands.
    if (faults.hangUpAfterBlocks == 0) {
        action.hangUp = true;
        EndWrite(WriteEnd::HungUp, action);
    }
    return action;
}

Action Protocol::TakeHeaderByte(std::uint8_t byte, const Faults& faults)
{
    WriteRecord& write = m_writes.back();
    write.header.push_back(byte);
    Action action;
    // After kHeaderSize bytes, the block phase begins with an empty buffer; header bytes get no
    // reply except the stray.
    if (write.header.size() == kHeaderSize) {
        m_phase = Phase::Block;
        m_block.clear();
        if (faults.stray == Faults::Stray::AfterHeader)
            AddStray(faults, "the header", action);
    }
    return action;
}

void Protocol::AddStray(const Faults& faults, const std::string& after, Action& action)
{
    action.reply.push_back(faults.strayByte);
    AddNote("unasked byte " + Hex(faults.strayByte) + " sent after " + after);
}

Action Protocol::TakeBlockByte(std::uint8_t byte, const DeviceState& state, const Faults& faults)
{
    // The first kBlockSize bytes fill the block silently, so the byte after them reaches the code
    // below as the sum.
    if (m_block.size() < kBlockSize) {
        m_block.push_back(byte);
        return {};
    }

    // This byte is the block's sum.
    WriteRecord& write = m_writes.back();
    const int index = static_cast<int>(write.BlockCount());
    const std::uint8_t ownSum = BlockSum(m_block);
    const bool badSum = ownSum != byte;
    const bool reject = badSum || faults.rejectBlock == index;
    write.data.insert(write.data.end(), m_block.begin(), m_block.end());
    write.sums.push_back(byte);
    m_block.clear();
    ++m_counters.blocks;

    // A good block is answered with acceptByte, or with its own sum byte when acceptEchoesSum is
    // on, so a sum of 0x37 is answered 0x37.
    const std::uint8_t accept = state.acceptEchoesSum ? byte : state.acceptByte;
    Bytes reply{reject ? kReject : accept};
    if (reject) {
        write.rejectedBlocks.push_back(index);
        ++m_counters.blocksRejected;
        AddNote("block " + std::to_string(index) +
                (badSum ? ": sum " + Hex(byte) + ", counted " + Hex(ownSum) : ": rejected by fault") +
                ", answering \"B\"");
    }

    // silentAfterEcho drops the reply before any other fault. Otherwise block replies are shaped
    // as replies of "W" under the fault list.
    ShapedReply shaped =
        faults.silentAfterEcho ? ShapedReply{} : ShapeReply(std::move(reply), kCmdWrite, faults, m_random);
    // An entry of -1 in replies marks a block that got no answer byte.
    write.replies.push_back(shaped.bytes.empty() ? -1 : shaped.bytes.front());
    Action action{std::move(shaped.bytes), shaped.delay, shaped.gap};

    // The sender stops exactly when the byte it reads is "B" and its own sum byte is not "B"; the
    // device follows the same rule on what it sent, so both sides agree on whether the write goes
    // on, and a sum byte of 0x42 answered "B" leads to the next block on both sides.
    if (!action.reply.empty() && action.reply.front() == kReject && byte != kReject)
        EndWrite(WriteEnd::Rejected, action);
    else if (write.BlockCount() == kBlockCount)
        EndWrite(WriteEnd::Complete, action);

    // The stray byte follows the block reply even when that reply has just ended the write.
    if (faults.stray == Faults::Stray::AfterBlock && faults.strayBlock == index)
        AddStray(faults, "the reply to block " + std::to_string(index), action);

    // A hangUpAfterBlocks of k hangs up after the reply to block k-1, so 2 closes after block 1. A
    // rejected write keeps its end and the line stays open. A write that is already complete still
    // hangs up but keeps Complete.
    const bool hangUpNow = faults.hangUpAfterBlocks == index + 1;
    if (hangUpNow && write.end != WriteEnd::Rejected) {
        action.hangUp = true;
        if (write.end == WriteEnd::InProgress)
            EndWrite(WriteEnd::HungUp, action);
    }
    return action;
}

bool Protocol::Abandon()
{
    if (!InWrite())
        return false;
    // This action is thrown away, because nothing is sent when a write is abandoned.
    Action ignored;
    EndWrite(WriteEnd::Abandoned, ignored);
    return true;
}

void Protocol::EndWrite(WriteEnd end, Action& action)
{
    WriteRecord& write = m_writes.back();
    write.end = end;
    ++m_counters.writesEnded;
    m_phase = Phase::Command;
    m_block.clear();
    action.writeEnded = true;
    AddNote(std::string("write ") + EndName(end) + " after " + std::to_string(write.BlockCount()) + " blocks");
}

void Protocol::AddNote(std::string text)
{
    m_notes.push_back(std::move(text));
}

// Swapping hands over the notes and leaves the list empty, so each note is returned once.
std::vector<std::string> Protocol::TakeNotes()
{
    std::vector<std::string> notes;
    notes.swap(m_notes);
    return notes;
}

}  // namespace qk6120
