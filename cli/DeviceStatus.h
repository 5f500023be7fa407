// One round of the four status queries, and how kovractl shows it: the window's texts, or one
// JSON object.
#pragma once

#include "device/Exchanges.h"

#include <optional>
#include <string>

struct DeviceStatus {
    Readings readings;
    std::optional<BYTE> flags;
    std::optional<WORD> battery;
    std::optional<std::string> version;  // as the device sent it (Windows-1251)

    bool AnyAnswer() const;
};

// "t", "l", "b" and "V", in the window's order; line carries what one round learnt of the line to
// the next.
DeviceStatus QueryStatus(HANDLE port, LineRecord& line);

// Lines as the window shows the values ("T1 = 22.8", "4.35V"...); "--" for what did not come.
std::string StatusText(const DeviceStatus& status);
// {"t1":...,"t2":...,"t3":...,"t4":...,"flags":[4 booleans],"battery_raw":...,"battery_v":...,
// "version":...}, null for what did not come; no line end.
std::string StatusJson(const DeviceStatus& status);
