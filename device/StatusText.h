// How the device's status values read on screen.
#pragma once

#include "platform/afx/CString.h"

#include <array>
#include <string>

// "T1 = 23.5": reading n (1..4) with one decimal.
CString ReadingText(int n, float value);
// The battery reading as volts, "2.50V": raw x the single-precision number nearest 5/1023.
CString VoltageText(WORD raw);
// Flags 1..4 from bits 7..4 of the flag byte.
std::array<BOOL, 4> FlagBits(BYTE flags);
// The device's Windows-1251 text as UTF-8.
CString Cp1251ToUtf8(const std::string& bytes);
// The clock as the title shows it, "09:05:03".
CString ClockText(int hour, int minute, int second);
