// The few calls kovractl makes that differ between Linux and Windows, behind plain functions:
// SystemPosix.cpp and SystemWin32.cpp define them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace SystemSeam {

// The program's arguments after its name, as UTF-8 text. On Windows they come from the system's
// UTF-16 command line: the runtime's argv would turn every character outside the code page (a
// Cyrillic file name on an English system, say) into '?'.
std::vector<std::string> Arguments(int argc, char** argv);

// What stands at a path, without opening it.
enum class PathKind { Missing, File, Folder, Other };
// Missing also when the path cannot be looked at; the reason is then the last error.
PathKind KindOf(const std::string& path);
// Whether something other than a regular file (a folder, a pipe, a device) stands at path: such a
// path is refused before it is opened, since opening it could block or feed it bytes.
inline bool HoldsOtherThanAFile(const std::string& path)
{
    const PathKind kind = KindOf(path);
    return kind == PathKind::Folder || kind == PathKind::Other;
}

// Which file a path names, as the system knows it, so that two paths can be told to name one
// file whatever their spelling or links: an existing file by its own identity (links followed,
// name empty); a name not yet taken by the folder it would be made in and the name it would get
// there (a link that leads to a name not yet taken counts as that name).
struct FileKey {
    unsigned long long device = 0;
    unsigned long long file = 0;
    std::string name;
    bool operator==(const FileKey&) const = default;
};
// False when neither the file nor the folder it would be made in can be looked at.
bool KeyOf(const std::string& path, FileKey& key);
// The file standard output writes into; false when it is no file on a disk (a terminal, a pipe).
bool StdoutKey(FileKey& key);

// Whether c separates folders in a path ('/', and '\' on Windows as well).
bool IsSeparator(char c);
// A new, empty folder of kovractl's own for scratch files; false when none could be made.
bool MakeScratchFolder(std::string& path);
// Whether a new file can be made in folder.
bool FolderTakesNewFiles(const std::string& folder);
// Opens path for appending, creating it; never waits on a pipe or a device. -1 with errno set.
int OpenForAppend(const std::string& path);
// The serial devices of the machine beyond Com1..Com4, and what to say when there are none.
std::vector<std::string> SerialDevices();
extern const char* const kNoSerialDevices;
// What to tell a user who may not open a serial port.
extern const char* const kNoPortPermission;
// Has SIGINT, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break, a closed terminal) call stop instead of
// ending the program.
void CatchStopSignals(void (*stop)(int));

// The local time now, ISO 8601 to the millisecond with the offset from UTC:
// "2026-12-13T08:15:02.125+01:00".
std::string LocalTimeStamp();
// The SHA-256 digest of size bytes, 64 lowercase hex digits; empty when the system's library
// could not make it.
std::string Sha256Hex(const void* bytes, std::size_t size);

}  // namespace SystemSeam
