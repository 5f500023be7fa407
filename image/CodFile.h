// The COD image file, written from the BIN image that a conversion has just made.
#pragma once

#include "CodImage.h"

#include "platform/afx/CString.h"
#include "platform/afx/File.h"

#include <cstdint>

// The COD image's name: the BIN image's, with "cod" in place of its last three characters.
CString CodPathFor(const CString& binPath);

// Writes the COD image of the BIN image at binPath, which was converted from source, beside it:
// whole or not at all, and never over the source or the BIN image. Returns the message for the
// user, empty when the image was written. The key is drawn once the BIN image has been read.
CString WriteCodFile(const CString& source, const CString& binPath);

enum class CodCopy { Written, ReadFailed, WriteFailed };

// Writes the key, then the next n bytes of bin scrambled, into cod, one byte per call; which side
// failed first decides what the user is told.
CodCopy CopyScrambled(CFile& bin, CFile& cod, const CodKey& key, std::uint64_t n);
