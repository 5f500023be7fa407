// The text of an INI profile, read and changed as text: [SECTION] lines, key=value lines, and
// everything else (comments, blank lines, lines of no form) kept as it stands. A value is the raw
// text after the first '=' up to the end of its line: commas, spaces, quotes, '%' and non-ASCII
// bytes are part of it. Sections and keys match without regard to ASCII case, as the platform's
// profile calls do; the first of two equal keys is the one that counts. A UTF-8 byte order mark at
// the start of the text is no part of its first line, and is kept when the text is changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of key in section; nothing when the text has no such key there.
std::optional<std::string> IniLookup(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value: only that line changes (its key spelling and line
// ending kept), or one line is added at the end of the section, or the section is added at the end
// of the text. Nothing for what no INI line can carry: an empty section or key, a line break
// anywhere, ']' in the section, '=' in the key, or a key or section with spaces at its ends or
// starting as a comment does. Added lines end as the text's lines do; firstLineEnd is the end for
// a text that has no line end yet.
std::optional<std::string> IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::string_view value, std::string_view firstLineEnd = "\n");
