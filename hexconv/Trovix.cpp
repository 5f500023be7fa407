/*
 * Convert hands the path to the one shared converter and runs its conversion.
 */
#include "Trovix.h"

#include <utility>

CTrovixApp converter;

void Convert(CString path)
{
    converter.m_strPath = std::move(path);
    converter.ConvertFile();
}
