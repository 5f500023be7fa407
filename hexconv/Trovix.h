// What libTrovix.so offers its callers: Convert, and the library's application object.
#pragma once

#include "TrovixApp.h"

#define TROVIX_API __attribute__((visibility("default")))

// Writes the BIN image of the HEX file at path (its full path) beside it; problems are shown to
// the user in message boxes, and the caller learns whether an image exists by opening it.
TROVIX_API void Convert(CString path);

extern TROVIX_API CTrovixApp converter;
