/*
 * Turns a port's write progress and outcome into text: bar rows, plain lines, JSON events and
 * final result lines. The rate and time-left helpers feed ProgressBarLine, which pads the port
 * name and the status to fixed widths through TextColumns, PadTo and CutTo so that rows of several
 * ports line up. Every result comes from the arguments alone; nothing is kept between calls.
 */
#include "WriteReport.h"

#include "Json.h"

#include "device/WriteCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double BytesSent(int done)
{
    // One command byte, the 256-byte header, then each block with its one sum byte; at done 0 this
    // is already 257.
    return 1.0 + kHeaderSize + static_cast<double>(done) * (kBlockSize + 1);
}

double BytesPerSecond(int done, double elapsedSeconds)
{
    // Zero when no block is through or no time has passed, so the start of a write never divides
    // by zero.
    return done > 0 && elapsedSeconds > 0 ? BytesSent(done) / elapsedSeconds : 0.0;
}

double SecondsLeft(int done, double elapsedSeconds)
{
    if (done <= 0 || elapsedSeconds <= 0)
        return 0.0;
    // Assumes each remaining block takes the average so far: 60 of 240 blocks in 30 s gives 0.5 s
    // × 180 = 90 s.
    return elapsedSeconds / done * (kBlockCount - done);
}

namespace {

int Percent(int done)
{
    // Clamped first, then truncated by integer division: 117 of 240 gives 11700 / 240 = 48.
    return std::clamp(done, 0, kBlockCount) * 100 / kBlockCount;
}

std::string Rate(double bytesPerSecond)
{
    char text[32];
    // From 1000 upward in kilobytes with one decimal, 1300 giving "1.3 kB/s"; below that in whole
    // bytes, 850 giving "850 B/s".
    if (bytesPerSecond >= 1000)
        std::snprintf(text, sizeof text, "%.1f kB/s", bytesPerSecond / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
    return text;
}

}  // namespace

std::string ClockText(double seconds)
{
    // Negative input shows 0:00 and anything above 359999 s stops at "5999:59"; rounding to whole
    // seconds comes first, so 64.6 gives "1:05".
    const long whole = std::lround(std::max(0.0, std::min(seconds, 359999.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

int TextColumns(const std::string& text)
{
    int columns = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a Cyrillic letter's
    // two bytes count once; wide or combining characters are not told apart.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++columns;
    return columns;
}

std::string EndingText(const PortResult& result)
{
    // The block suffix appears only when the result names one; NOT OPENED never takes it, and the
    // closing "?" covers a value outside the enumerators.
    const std::string at = result.block >= 0 ? " at block " + std::to_string(result.block) : std::string();
    switch (result.ending) {
    case WriteEnding::Written:
        return "written";
    case WriteEnding::Rejected:
        return "REJECTED" + at;
    case WriteEnding::NoAnswer:
        return "NO ANSWER" + at;
    case WriteEnding::LineLost:
        return "LINE LOST" + at;
    case WriteEnding::Unmatched:
        return "UNMATCHED" + at;
    case WriteEnding::Interrupted:
        return "INTERRUPTED" + at;
    case WriteEnding::NotOpened:
        return "NOT OPENED";
    }
    return "?";
}

std::string EndingWord(WriteEnding ending)
{
    switch (ending) {
    case WriteEnding::Written:
        return "written";
    case WriteEnding::Rejected:
        return "rejected";
    case WriteEnding::NoAnswer:
        return "no-answer";
    case WriteEnding::LineLost:
        return "line-lost";
    case WriteEnding::Unmatched:
        return "unmatched";
    case WriteEnding::Interrupted:
        return "interrupted";
    case WriteEnding::NotOpened:
        return "not-opened";
    }
    return "?";
}

namespace {

// The text after the counts takes this many columns whatever it says, the longest ending
// ("INTERRUPTED at block 239  0:36") and a running rate with its time left alike.
constexpr int kStatusColumns = 32;

std::string PadTo(std::string text, int columns)
{
    // Measures in columns, not bytes, so a Cyrillic name gets as many spaces as a Latin one of the
    // same length; text already that wide or wider comes back unchanged.
    const int have = TextColumns(text);
    if (have < columns)
        text.append(static_cast<std::size_t>(columns - have), ' ');
    return text;
}

// The first columns characters of a UTF-8 text, never half a character.
std::string CutTo(const std::string& text, int columns)
{
    if (columns <= 0)
        return {};
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte met when seen already equals columns starts the first character past the
        // limit, so the cut falls before it and the last kept character keeps its continuation
        // bytes: "abc" cut to 2 stops at index 2 and gives "ab".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == columns)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

std::string ProgressBarLine(const std::string& port, int done, double elapsedSeconds, int width,
                            const std::string& ending, int portColumns)
{
    // Out-of-range counts draw as an empty or a full bar instead of overrunning it.
    done = std::clamp(done, 0, kBlockCount);
    char counts[48];
    std::snprintf(counts, sizeof counts, "  %3d/%d  %3d%%", done, kBlockCount, Percent(done));
    // Stays empty on a running row before its first block, as no rate is known yet; PadTo still
    // reserves its columns.
    std::string status;
    if (!ending.empty())
        status = ending + "  " + ClockText(elapsedSeconds);
    else if (done > 0)
        status = Rate(BytesPerSecond(done, elapsedSeconds)) + "  " +
                 (done < kBlockCount ? ClockText(SecondsLeft(done, elapsedSeconds)) + " left"
                                     : ClockText(elapsedSeconds) + " in all");
    // Trailing spaces would only wrap a narrow terminal; the row is cleared before it is drawn.
    const std::string tail = std::string(counts) + "  " + PadTo(status, kStatusColumns);
    const std::string head = PadTo(port, portColumns) + "  [";
    // The bar gets whatever the head, the closing "]" and the padded tail leave over.
    const int barWidth = width - (TextColumns(head) + 1 + TextColumns(tail));
    std::string row;
    if (barWidth < 10) {
        // Too narrow for a bar: name, counts and status run together and are cut to the width in
        // characters; a negative width gives an empty row.
        row = CutTo(PadTo(port, portColumns) + counts + "  " + status, std::max(width, 0));
    } else {
        // Rounds down, so the bar is full only at the last block: 117 of 240 over 40 columns fills
        // 19.
        const int filled = done * barWidth / kBlockCount;
        row = head + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]" + tail;
    }
    // Removes the padding PadTo left at the end of the row.
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row;
}

std::string PlainProgressLine(const std::string& port, int done)
{
    return port + ": " + std::to_string(done) + "/" + std::to_string(kBlockCount) + " blocks (" +
           std::to_string(Percent(done)) + "%)";
}

bool PlainLineDue(int done)
{
    // Every tenth of kBlockCount: with 240 blocks at 24, 48 and so on up to 240, never at 0.
    return done > 0 && done % (kBlockCount / 10) == 0;
}

namespace {

std::string TimeField(const std::string& time)
{
    // An empty time adds no field at all rather than an empty string.
    std::string field;
    if (!time.empty())
        field.append(",\"time\":").append(JsonString(time));
    return field;
}

}  // namespace

std::string JsonStartEvent(const std::string& port, const std::string& device, const std::string& source,
                           const std::string& time)
{
    return "{\"event\":\"start\",\"port\":" + JsonString(port) + ",\"device\":" + JsonString(device) +
           ",\"source\":" + JsonString(source) + ",\"blocks\":" + std::to_string(kBlockCount) + TimeField(time) + "}";
}

std::string JsonBlockEvent(const std::string& port, int block, const std::string& time)
{
    return "{\"event\":\"block\",\"port\":" + JsonString(port) + ",\"block\":" + std::to_string(block) +
           TimeField(time) + "}";
}

std::string JsonResultEvent(const PortResult& result, const std::string& time)
{
    const bool ok = result.code == ExitCode::Ok;
    // On success error and message are null; block is null whenever it is negative, whatever the
    // outcome.
    return "{\"event\":\"result\",\"port\":" + JsonString(result.port) + ",\"ok\":" + (ok ? "true" : "false") +
           ",\"error\":" + (ok ? std::string("null") : JsonString(KindName(result.code))) +
           ",\"block\":" + (result.block >= 0 ? std::to_string(result.block) : std::string("null")) +
           ",\"message\":" + (ok ? std::string("null") : JsonString(result.message)) + TimeField(time) + "}";
}

std::string JsonStrayEvent(const std::string& port, int block, int byte, const std::string& time)
{
    return "{\"event\":\"stray\",\"port\":" + JsonString(port) + ",\"block\":" + std::to_string(block) +
           ",\"byte\":" + std::to_string(byte) + TimeField(time) + "}";
}

std::string ResultLine(const PortResult& result)
{
    if (result.code == ExitCode::Ok)
        return result.port + ": written";
    return result.port + ": " + KindName(result.code) + ": " + result.message;
}

ExitCode OverallCode(const std::vector<PortResult>& results)
{
    // The first failing port in the given order decides, whatever later ports returned; an empty
    // list gives Ok.
    for (const PortResult& result : results)
        if (result.code != ExitCode::Ok)
            return result.code;
    return ExitCode::Ok;
}
