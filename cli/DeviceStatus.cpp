/*
 * Collects one round of status queries into a DeviceStatus, then renders it either as the window's
 * text lines or as one JSON object. Each member is empty when the device gave no answer to that
 * query. QueryStatus asks for readings, flags, battery and version in that order, passing one
 * LineRecord through all four calls. StatusText writes "--" for a missing value and StatusJson
 * writes null, so both show the same fields whatever came back.
 */
#include "DeviceStatus.h"

#include "Json.h"

#include "device/StatusText.h"

// True when at least one of the four readings, or any of flags, battery and version, arrived; a
// round with no answers at all gives false.
bool DeviceStatus::AnyAnswer() const
{
    for (const auto& reading : readings)
        if (reading)
            return true;
    return flags || battery || version;
}

DeviceStatus QueryStatus(HANDLE port, LineRecord& line)
{
    DeviceStatus status;
    status.readings = QueryReadings(port, line);
    status.flags = QueryFlags(port, line);
    status.battery = QueryBattery(port, line);
    status.version = QueryVersion(port, line);
    return status;
}

namespace {

constexpr const char* kMissing = "--";

// Turns the window's voltage text into a JSON number by dropping a trailing "V" and any leading
// blanks, so " 4.35V" becomes "4.35".
std::string VoltsNumber(WORD raw)
{
    std::string text = VoltageText(raw).str();
    if (!text.empty() && text.back() == 'V')
        text.pop_back();
    // "%2.2f" pads to two characters at least; a JSON number has no leading blank.
    return text.substr(text.find_first_not_of(' '));
}

}  // namespace

std::string StatusText(const DeviceStatus& status)
{
    std::string text;
    // Readings are numbered from 1 in the text but indexed from 0. A missing one still gets its
    // line, such as "T3 = --", so there are always four reading lines.
    for (int n = 1; n <= 4; ++n) {
        const auto& reading = status.readings[static_cast<std::size_t>(n - 1)];
        if (reading)
            text += ReadingText(n, *reading).str();
        else
            text.append("T").append(std::to_string(n)).append(" = ").append(kMissing);
        text += '\n';
    }
    text += "flags: ";
    if (status.flags) {
        const auto bits = FlagBits(*status.flags);
        // Each bit is written as its number with "on" or "off", separated by commas, for example
        // "1 on, 2 off, 3 off, 4 on"; there is no comma after the fourth.
        for (int n = 1; n <= 4; ++n)
            text += std::to_string(n) + (bits[static_cast<std::size_t>(n - 1)] ? " on" : " off") + (n < 4 ? ", " : "");
    } else {
        text += kMissing;
    }
    text += "\nbattery: " + (status.battery ? VoltageText(*status.battery).str() : std::string(kMissing));
    // The version is stored in Windows-1251 and converted to UTF-8 only here, when it is shown.
    text += "\nversion: " + (status.version ? Cp1251ToUtf8(*status.version).str() : std::string(kMissing));
    return text + '\n';
}

std::string StatusJson(const DeviceStatus& status)
{
    std::string json = "{";
    for (int n = 1; n <= 4; ++n) {
        const auto& reading = status.readings[static_cast<std::size_t>(n - 1)];
        json += "\"t" + std::to_string(n) + "\":" + (reading ? JsonFloat(*reading) : "null") + ",";
    }
    json += "\"flags\":";
    if (status.flags) {
        const auto bits = FlagBits(*status.flags);
        json += "[";
        for (std::size_t i = 0; i < bits.size(); ++i)
            json += std::string(bits[i] ? "true" : "false") + (i + 1 < bits.size() ? "," : "");
        json += "]";
    } else {
        json += "null";
    }
    // The battery appears twice: the raw word as an integer, and the volts as the window shows
    // them. Both are null when the battery query got no answer.
    json += ",\"battery_raw\":" + (status.battery ? std::to_string(*status.battery) : std::string("null"));
    json += ",\"battery_v\":" + (status.battery ? VoltsNumber(*status.battery) : std::string("null"));
    json += ",\"version\":" + (status.version ? JsonString(Cp1251ToUtf8(*status.version).str()) : std::string("null"));
    return json + "}";
}
