// The device's commands, one exchange per function over the port handle: the command byte goes
// out alone, the reply is read with the port's time-outs, and the values come back. Nothing is
// shown here. A reply that does not arrive whole gives no value, so callers keep what they had.
// Each exchange as a whole lasts at most its command's and reply's time on a 9600-baud line plus
// one read time-out (about 400 ms for a version text of 255 characters); what has not come by then
// counts as not arrived.
//
// The line's record carries what one exchange learnt of the line to the next. Bytes still coming
// from a reply given up on are read and thrown away until the line has been quiet for one read
// time-out, within the next exchange's own budget: a line that never falls quiet gives that
// exchange no value and takes no command. A reply followed at once by more bytes gives no value
// either: what was read may be another command's reply.
#pragma once

#include "LineRecord.h"

#include "platform/comm/Comm.h"

#include <array>
#include <optional>
#include <string>

inline constexpr BYTE kReadingQuery = 't';
inline constexpr BYTE kFlagQuery = 'l';
inline constexpr BYTE kBatteryQuery = 'b';
inline constexpr BYTE kVersionQuery = 'V';
inline constexpr BYTE kEchoTest = 'E';

// T1..T4, each present only when its four bytes, and those of every reading before it, arrived;
// none when more bytes followed the sixteen.
using Readings = std::array<std::optional<float>, 4>;

Readings QueryReadings(HANDLE port, LineRecord& line);
std::optional<BYTE> QueryFlags(HANDLE port, LineRecord& line);
std::optional<WORD> QueryBattery(HANDLE port, LineRecord& line);
// The version text as the device sends it (Windows-1251 bytes): nothing when the echo is missing
// or when the length or any text byte did not arrive.
std::optional<std::string> QueryVersion(HANDLE port, LineRecord& line);
// TRUE when the device echoed "E".
bool EchoTest(HANDLE port, LineRecord& line);
