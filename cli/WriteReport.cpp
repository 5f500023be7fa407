#include "WriteReport.h"

#include "Json.h"

#include "device/WriteCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double BytesSent(int done)
{
    return 1.0 + kHeaderSize + static_cast<double>(done) * (kBlockSize + 1);
}

double BytesPerSecond(int done, double elapsedSeconds)
{
    return done > 0 && elapsedSeconds > 0 ? BytesSent(done) / elapsedSeconds : 0.0;
}

double SecondsLeft(int done, double elapsedSeconds)
{
    if (done <= 0 || elapsedSeconds <= 0)
        return 0.0;
    return elapsedSeconds / done * (kBlockCount - done);
}

namespace {

int Percent(int done)
{
    return std::clamp(done, 0, kBlockCount) * 100 / kBlockCount;
}

std::string Rate(double bytesPerSecond)
{
    char text[32];
    if (bytesPerSecond >= 1000)
        std::snprintf(text, sizeof text, "%.1f kB/s", bytesPerSecond / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
    return text;
}

std::string Clock(double seconds)
{
    const long whole = std::lround(std::max(0.0, std::min(seconds, 359999.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string ProgressBarLine(const std::string& port, int done, double elapsedSeconds, int width)
{
    done = std::clamp(done, 0, kBlockCount);
    char counts[48];
    std::snprintf(counts, sizeof counts, "  %3d/%d  %3d%%", done, kBlockCount, Percent(done));
    std::string tail = counts;
    if (done > 0)
        tail += "  " + Rate(BytesPerSecond(done, elapsedSeconds)) + "  " +
                (done < kBlockCount ? Clock(SecondsLeft(done, elapsedSeconds)) + " left"
                                    : Clock(elapsedSeconds) + " in all");
    const std::string head = port + "  [";
    const int barWidth = width - static_cast<int>(head.size() + 1 + tail.size());
    if (barWidth < 10)
        return (port + tail).substr(0, static_cast<std::size_t>(std::max(width, 0)));
    const int filled = done * barWidth / kBlockCount;
    return head + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]" + tail;
}

std::string PlainProgressLine(const std::string& port, int done)
{
    return port + ": " + std::to_string(done) + "/" + std::to_string(kBlockCount) + " blocks (" +
           std::to_string(Percent(done)) + "%)";
}

bool PlainLineDue(int done)
{
    return done > 0 && done % (kBlockCount / 10) == 0;
}

std::string JsonStartEvent(const std::string& port, const std::string& device, const std::string& source)
{
    return "{\"event\":\"start\",\"port\":" + JsonString(port) + ",\"device\":" + JsonString(device) +
           ",\"source\":" + JsonString(source) + ",\"blocks\":" + std::to_string(kBlockCount) + "}";
}

std::string JsonBlockEvent(const std::string& port, int block)
{
    return "{\"event\":\"block\",\"port\":" + JsonString(port) + ",\"block\":" + std::to_string(block) + "}";
}

std::string JsonResultEvent(const PortResult& result)
{
    const bool ok = result.code == ExitCode::Ok;
    return "{\"event\":\"result\",\"port\":" + JsonString(result.port) + ",\"ok\":" + (ok ? "true" : "false") +
           ",\"error\":" + (ok ? std::string("null") : JsonString(KindName(result.code))) +
           ",\"block\":" + (result.block >= 0 ? std::to_string(result.block) : std::string("null")) +
           ",\"message\":" + (ok ? std::string("null") : JsonString(result.message)) + "}";
}

std::string JsonStrayEvent(const std::string& port, int block, int byte)
{
    return "{\"event\":\"stray\",\"port\":" + JsonString(port) + ",\"block\":" + std::to_string(block) +
           ",\"byte\":" + std::to_string(byte) + "}";
}

std::string ResultLine(const PortResult& result)
{
    if (result.code == ExitCode::Ok)
        return result.port + ": written";
    return result.port + ": " + KindName(result.code) + ": " + result.message;
}

ExitCode OverallCode(const std::vector<PortResult>& results)
{
    for (const PortResult& result : results)
        if (result.code != ExitCode::Ok)
            return result.code;
    return ExitCode::Ok;
}
