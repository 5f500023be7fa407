/*
 * Turns the small HTML of the help resources into plain text in one left-to-right pass. Some tags
 * become line ends or list markers, the rest are dropped, a few named entities are decoded, and
 * white space collapses. Break keeps line ends from piling up, so nested block tags leave one
 * blank line, not several.
 */
#include "HelpText.h"

#include <cctype>
#include <string_view>

namespace {

// Skips one leading slash so a closing tag gives the same name, then keeps letters and digits up
// to the first other character, lowered. For example, "/UL class=x" gives "ul".
std::string TagName(std::string_view tag)
{
    std::string name;
    for (char ch : tag) {
        if (ch == '/' && name.empty())
            continue;
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            break;
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    return name;
}

// Ends the text with exactly count line ends (none at its very start).
void Break(std::string& text, int count)
{
    // Trailing spaces go first, so a break never leaves a space at a line's end.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return;
    // Counts the line ends already there and adds only the missing ones. Asking for 2 after one
    // line end adds one; after three it adds none.
    int have = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '\n'; ++it)
        ++have;
    for (; have < count; ++have)
        text.push_back('\n');
}

const char* Entity(std::string_view name)
{
    if (name == "amp")
        return "&";
    if (name == "lt")
        return "<";
    if (name == "gt")
        return ">";
    if (name == "quot")
        return "\"";
    if (name == "nbsp")
        return "\xC2\xA0";
    if (name == "mdash")
        return "\xE2\x80\x94";
    if (name == "ndash")
        return "\xE2\x80\x93";
    return nullptr;
}

}  // namespace

std::string HelpHtmlToText(const std::string& html)
{
    std::string text;
    for (std::size_t i = 0; i < html.size();) {
        const char ch = html[i];
        if (ch == '<') {
            const std::size_t end = html.find('>', i);
            // An unclosed tag ends the conversion, and the rest of the input is dropped.
            if (end == std::string::npos)
                break;
            const std::string_view tag(html.data() + i + 1, end - i - 1);
            const std::string name = TagName(tag);
            if (name == "li") {
                if (tag.front() != '/') {
                    Break(text, 1);
                    text += "\xE2\x80\xA2 ";
                }
            } else if (name == "br") {
                Break(text, 1);
            } else if (name == "p" || name == "ul" || name == "ol" || name == "h1" || name == "h2" || name == "h3" ||
                       name == "pre" || name == "table" || name == "tr") {
                Break(text, 2);
            }
            i = end + 1;
        } else if (ch == '&') {
            const std::size_t end = html.find(';', i);
            // Only a semicolon within eight characters of the ampersand can close an entity.
            // Otherwise, or for an unknown name, the ampersand stays as text and scanning resumes
            // right after it.
            const char* entity = end != std::string::npos && end - i <= 8
                                     ? Entity(std::string_view(html).substr(i + 1, end - i - 1))
                                     : nullptr;
            text += entity ? entity : "&";
            i = entity ? end + 1 : i + 1;
        } else if (ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ') {
            // Runs of white space are one space, as a browser shows them.
            if (!text.empty() && text.back() != ' ' && text.back() != '\n')
                text.push_back(' ');
            ++i;
        } else {
            text.push_back(ch);
            ++i;
        }
    }
    // One line end closes the text, whatever the last tag asked for.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    Break(text, 1);
    return text;
}
