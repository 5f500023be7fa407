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
// the user in message boxes, and the caller learns whether an image exists by opening it.
TROVIX_API void Convert(CString path);

extern TROVIX_API CTrovixApp converter;
