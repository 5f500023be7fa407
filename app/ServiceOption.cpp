/*
 * Splits the command line on whitespace and matches whole words only, so "--services" does not
 * count.
 */
#include "ServiceOption.h"

#include <sstream>
#include <string>

bool HasServiceOption(const CString& commandLine)
{
    std::istringstream words(commandLine.str());
    std::string word;
    while (words >> word)
        if (word == kServiceOption)
            return true;
    return false;
}
