#include "Trovix.h"

CTrovixApp converter;

void Convert(CString path)
{
    converter.m_strPath = path;
    converter.ConvertFile();
}
