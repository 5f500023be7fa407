// How a write shows: a bar per port on a terminal, plain lines into a pipe, JSON lines for
// machines, and one outcome per port at the end. Plain functions over plain values.
#pragma once

#include "ExitCodes.h"

#include <string>
#include <vector>

struct PortResult {
    std::string port;
    ExitCode code = ExitCode::Ok;
    int block = -1;       // the block a failure names, counted from 0; -1 when none
    std::string message;  // what went wrong; empty on success
};

// Bytes that have crossed to the device once `done` blocks are through: "W", the header and
// each block with its sum.
double BytesSent(int done);
// The rate so far and the time the remaining blocks take at it; 0 before anything is known.
double BytesPerSecond(int done, double elapsedSeconds);
double SecondsLeft(int done, double elapsedSeconds);

// "Com2  [########.......]  117/240  48%  1.3 kB/s  0:19 left", at most width columns.
std::string ProgressBarLine(const std::string& port, int done, double elapsedSeconds, int width);
// "Com2: 120/240 blocks (50%)"
std::string PlainProgressLine(const std::string& port, int done);
// A plain line is printed when a port reaches these: every tenth of the write.
bool PlainLineDue(int done);

std::string JsonStartEvent(const std::string& port, const std::string& device, const std::string& source);
std::string JsonBlockEvent(const std::string& port, int block);
std::string JsonResultEvent(const PortResult& result);
// {"event":"stray","port":"Com2","block":0,"byte":87}: a byte that came where no reply could be.
std::string JsonStrayEvent(const std::string& port, int block, int byte);

// "Com2: written" or "Com2: rejected: the device rejected block 117".
std::string ResultLine(const PortResult& result);
// Ok when every port succeeded; otherwise the code of the first port (in the order given)
// that failed.
ExitCode OverallCode(const std::vector<PortResult>& results);
