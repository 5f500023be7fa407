// The device's commands, one exchange per function over the port handle: the command byte goes
// out alone, the reply is read with the port's time-outs, and the values come back. Nothing is
// shown here. A reply that does not arrive whole gives no value, so callers keep what they had.
// Each exchange as a whole lasts at most its reply's time on a 9600-baud line plus one read
// time-out (about 400 ms for a version text of 255 characters); what has not come by then counts
// as not arrived.
#pragma once

#include "platform/comm/Comm.h"

#include <array>
#include <optional>
#include <string>

inline constexpr BYTE kReadingQuery = 't';
inline constexpr BYTE kFlagQuery = 'l';
inline constexpr BYTE kBatteryQuery = 'b';
inline constexpr BYTE kVersionQuery = 'V';
inline constexpr BYTE kEchoTest = 'E';

// T1..T4, each present only when its four bytes, and those of every reading before it, arrived.
using Readings = std::array<std::optional<float>, 4>;

Readings QueryReadings(HANDLE port);
std::optional<BYTE> QueryFlags(HANDLE port);
std::optional<WORD> QueryBattery(HANDLE port);
// The version text as the device sends it (Windows-1251 bytes): nothing when the echo is missing
// or when the length or any text byte did not arrive.
std::optional<std::string> QueryVersion(HANDLE port);
// TRUE when the device echoed "E".
bool EchoTest(HANDLE port);
