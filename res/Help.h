/*
 * The help page's HTML text, which the program's resource table carries.
 */
#pragma once

extern const char* const kHelpHtml;
