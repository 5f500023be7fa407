// CAtomicFile: a file that appears under its name whole or not at all. It is written into a
// temporary file in the folder of the file it replaces and renamed over that file only once all of
// it is on the disk; until then, and after any failure, what stood under the name is untouched.
//
// A name that is a symbolic link keeps its link: the file the link leads to is the one replaced,
// as writing through the link always did. A link that leads nowhere, a name that stands for a
// folder, a pipe or a device, and an existing file that may not be written are refused, so that
// nothing the user did not mean as an image is ever replaced.
#pragma once

#include "CString.h"
#include "File.h"

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();  // abandons a file that was not committed
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Prepares the replacement of the file named by path; FALSE when it cannot be made.
    BOOL Open(LPCTSTR path);
    // The temporary file, to be written through; it takes the name only at Commit.
    CFile& File() { return m_file; }
    // The file that the name stands for: the name itself, or where its links lead.
    const CString& GetTargetPath() const { return m_strTarget; }

    // Puts the written file under its name; FALSE when any of it failed to reach the disk, and
    // then the temporary file is gone and the name shows what it showed before.
    BOOL Commit();
    // Throws away what was written.
    void Abandon();

private:
    CFile m_file;
    CString m_strTarget;
    CString m_strTemporary;
};
