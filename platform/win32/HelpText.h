// The help text the resources carry (a little HTML) as plain text for the help window: headings
// and paragraphs on lines of their own, list items with a bullet, entities decoded, tags gone.
#pragma once

#include <string>

std::string HelpHtmlToText(const std::string& html);
