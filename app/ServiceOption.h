// "kovra --service": the template's hidden commands ("Тест", "Запись", "Выход") shown where the
// template puts them, for service staff who test the link and write firmware from the window.
#pragma once

#include "platform/afx/CString.h"

inline constexpr const char* kServiceOption = "--service";

// True when the command line holds the option as a word of its own.
bool HasServiceOption(const CString& commandLine);
