#include "IniText.h"

#include <cctype>
#include <vector>

namespace {

// Editors on Windows start a UTF-8 file with this mark. It belongs to no line: the first section
// header stands after it, and the mark stays where it is when the text is written back.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::size_t BomLength(std::string_view text)
{
    return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

struct Line {
    std::string_view body;  // without its line ending
    std::size_t start = 0;  // offset of the line in the text
    std::size_t end = 0;    // offset just past its line ending
};

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = BomLength(text);
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::string_view body = text.substr(start, (newline == std::string_view::npos ? text.size() : newline) - start);
        if (!body.empty() && body.back() == '\r')
            body.remove_suffix(1);
        lines.push_back({body, start, next});
        start = next;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsComment(std::string_view trimmed)
{
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The section a "[name]" line opens, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view body)
{
    const std::string_view trimmed = Trim(body);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

// For a "key=value" line: the key, and the offset in body where the value starts.
std::optional<std::pair<std::string_view, std::size_t>> EntryOf(std::string_view body)
{
    const std::string_view trimmed = Trim(body);
    if (trimmed.empty() || IsComment(trimmed) || trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = body.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(Trim(body.substr(0, equals)), equals + 1);
}

bool FitsOnALine(std::string_view s)
{
    return s.find_first_of("\r\n") == std::string_view::npos;
}

bool IsName(std::string_view s)
{
    return !s.empty() && FitsOnALine(s) && Trim(s) == s && !IsComment(s) && s.front() != '[';
}

}  // namespace

std::optional<std::string> IniLookup(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (const Line& line : SplitLines(text)) {
        if (const auto name = SectionOf(line.body)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = EntryOf(line.body); entry && SameName(entry->first, key))
            return std::string(line.body.substr(entry->second));
    }
    return std::nullopt;
}

std::optional<std::string> IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::string_view value, std::string_view firstLineEnd)
{
    if (!IsName(section) || section.find(']') != std::string_view::npos || !IsName(key) ||
        key.find('=') != std::string_view::npos || !FitsOnALine(value))
        return std::nullopt;

    const std::vector<Line> lines = SplitLines(text);
    bool inSection = false;
    bool sectionSeen = false;
    std::size_t insertAt = 0;  // just past the section's last non-blank line
    for (const Line& line : lines) {
        if (const auto name = SectionOf(line.body)) {
            if (inSection)
                break;  // the section ended without the key
            inSection = SameName(*name, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = line.end;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = EntryOf(line.body); entry && SameName(entry->first, key)) {
            const std::size_t valueStart = line.start + entry->second;
            const std::size_t valueEnd = line.start + line.body.size();
            std::string changed(text.substr(0, valueStart));
            changed.append(value);
            changed.append(text.substr(valueEnd));
            return changed;
        }
        if (!Trim(line.body).empty())
            insertAt = line.end;
    }

    // Added lines end as the file's lines do; in a file without a line end yet, as the system's do.
    const std::string_view eol = text.find("\r\n") != std::string_view::npos ? "\r\n"
                                 : text.find('\n') != std::string_view::npos ? "\n"
                                                                             : firstLineEnd;
    const std::string entryLine = std::string(key) + "=" + std::string(value) + std::string(eol);
    if (sectionSeen) {
        std::string changed(text.substr(0, insertAt));
        // The section's last line may be the file's last, without a line ending.
        if (!changed.empty() && changed.back() != '\n')
            changed.append(eol);
        changed.append(entryLine);
        changed.append(text.substr(insertAt));
        return changed;
    }
    std::string changed(text);
    if (changed.size() > BomLength(changed) && changed.back() != '\n')
        changed.append(eol);
    changed.append("[").append(section).append("]").append(eol).append(entryLine);
    return changed;
}
