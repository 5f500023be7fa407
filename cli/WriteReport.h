// How a write shows: a bar per port on a terminal, plain lines into a pipe, JSON lines for
// machines, and one outcome per port at the end. Plain functions over plain values.
#pragma once

#include "ExitCodes.h"

#include <string>
#include <vector>

// How a port's write ended, as its row and the journal name it.
enum class WriteEnding { Written, Rejected, NoAnswer, LineLost, Unmatched, Interrupted, NotOpened };

struct PortResult {
    std::string port;
    ExitCode code = ExitCode::Ok;
    int block = -1;       // the block a failure names, counted from 0; -1 when none
    std::string message;  // what went wrong; empty on success
    WriteEnding ending = WriteEnding::Written;
};

// The row's word for an ending: "written", "REJECTED at block 5", "NO ANSWER", "LINE LOST at block
// 100", "UNMATCHED at block 3", "INTERRUPTED at block 57", "NOT OPENED".
std::string EndingText(const PortResult& result);
// The journal's word for an ending: "written", "rejected", "no-answer", "line-lost", "unmatched",
// "interrupted", "not-opened".
std::string EndingWord(WriteEnding ending);
// "1:05": minutes and seconds.
std::string ClockText(double seconds);
// Columns a UTF-8 text takes on a terminal: one per character.
int TextColumns(const std::string& text);

// Bytes that have crossed to the device once `done` blocks are through: "W", the header and
// each block with its sum.
double BytesSent(int done);
// The rate so far and the time the remaining blocks take at it; 0 before anything is known.
double BytesPerSecond(int done, double elapsedSeconds);
double SecondsLeft(int done, double elapsedSeconds);

// "Com2  [########.......]  117/240   48%  1.3 kB/s  0:19 left", at most width columns. The port
// name is padded to portColumns and the text after the bar to one width whatever it says, so the
// bars of several ports line up and keep their width from the first block to the ending. A row
// whose write has ended (ending not empty) shows the ending and its duration instead of the rate.
std::string ProgressBarLine(const std::string& port, int done, double elapsedSeconds, int width,
                            const std::string& ending = {}, int portColumns = 0);
// "Com2: 120/240 blocks (50%)"
std::string PlainProgressLine(const std::string& port, int done);
// A plain line is printed when a port reaches these: every tenth of the write.
bool PlainLineDue(int done);

// Each event ends with the local time it happened at, "time":"2026-12-13T08:15:02.125+01:00";
// an empty time leaves it out.
std::string JsonStartEvent(const std::string& port, const std::string& device, const std::string& source,
                           const std::string& time = {});
std::string JsonBlockEvent(const std::string& port, int block, const std::string& time = {});
std::string JsonResultEvent(const PortResult& result, const std::string& time = {});
// {"event":"stray","port":"Com2","block":0,"byte":87}: a byte that came where no reply could be.
std::string JsonStrayEvent(const std::string& port, int block, int byte, const std::string& time = {});

// "Com2: written" or "Com2: rejected: the device rejected block 117". A write prints the first on
// stdout and the second, once, on stderr.
std::string ResultLine(const PortResult& result);
// Ok when every port succeeded; otherwise the code of the first port (in the order given)
// that failed.
ExitCode OverallCode(const std::vector<PortResult>& results);
