// What libTrovix.so offers its callers: Convert, and the library's application object.
#pragma once

#include "TrovixApp.h"

#ifdef _WIN32
// Trovix.dll exports these two by name and nothing else; its callers import them at load time.
#ifdef TROVIX_BUILDING
#define TROVIX_API __declspec(dllexport)
#else
#define TROVIX_API __declspec(dllimport)
#endif
#else
#define TROVIX_API __attribute__((visibility("default")))
#endif

// Writes the BIN image of the HEX file at path (its full path) beside it; problems are shown to
// the user in message boxes. converter.m_bImageWritten tells the caller whether this call made
// the image (converter.m_strImagePath); a file of that name is no proof of it.
TROVIX_API void Convert(CString path);

extern TROVIX_API CTrovixApp converter;
