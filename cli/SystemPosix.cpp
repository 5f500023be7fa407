/*
 * Defines the system seam for POSIX. Path kinds and file identities come from stat and readlink,
 * scratch folders from mkdtemp, and serial devices from globs under /dev filtered through sysfs.
 * Stop signals go through sigaction, stamps carry the tm_gmtoff offset, and the SHA-256 digest
 * comes from OpenSSL's EVP. KindOf alone turns errno into the last error.
 */
#include "SystemSeam.h"

#include "platform/afx/LastError.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ctime>
#include <glob.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemSeam {

namespace {

std::vector<std::string> Glob(const char* pattern)
{
    std::vector<std::string> paths;
    // Zeroed, so globfree can run after a failed glob as well as a successful one. No match or an
    // error gives an empty list.
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            paths.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    return paths;
}

// ttyS0..ttyS31 exist whether or not a UART stands behind them; the kernel reports type 0 for
// those that have none.
bool HasUart(const std::string& ttyPath)
{
    // The last path component names the sysfs entry: "/dev/ttyS3" reads /sys/class/tty/ttyS3/type.
    // A missing or unreadable file counts as no UART.
    const std::string name = ttyPath.substr(ttyPath.find_last_of('/') + 1);
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = 0;
    return type >> value && value != 0;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv)
{
    // std::min(argc, 1) skips argv[0] when it exists; argc 0 gives an empty list.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

PathKind KindOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        SetLastErrorFromErrno();
        return PathKind::Missing;
    }
    // stat follows links, so a link to a folder is a Folder. A FIFO, a device or a socket is
    // Other.
    return S_ISREG(info.st_mode) ? PathKind::File : S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool KeyOf(const std::string& path, FileKey& key)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Device and inode together name one file, whatever path reached it.
        key = {info.st_dev, info.st_ino, {}};
        return true;
    }
    // Not there yet. A dangling link is followed, by its text, to the name it would make.
    std::string name = path;
    // At most 40 links are followed. A relative target is joined to the link's folder: link
    // "/a/b/l" pointing at "x" gives "/a/b/x". The loop stops at the first name that is no link.
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
            break;
        const std::string text(target, static_cast<std::size_t>(length));
        const std::size_t slash = name.rfind('/');
        if (text[0] == '/' || slash == std::string::npos) {
            name = text;
        } else {
            name.resize(slash + 1);
            name += text;
        }
    }
    const std::size_t slash = name.rfind('/');
    // "name" gives folder ".", "/name" gives "/", and "a/b/c" gives "a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty() || last == "." || last == ".." || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The folder's device and inode plus the last component, so "./out.bin" and "out.bin" give
    // equal keys.
    key = {info.st_dev, info.st_ino, last};
    return true;
}

bool StdoutKey(FileKey& key)
{
    struct stat info {};
    // Only a regular file gives a key; a terminal, a pipe or a device returns false.
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    key = {info.st_dev, info.st_ino, {}};
    return true;
}

bool IsSeparator(char c)
{
    return c == '/';
}

bool MakeScratchFolder(std::string& path)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp as an unset one does. mkdtemp fills in the Xs in place
    // and creates the folder.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovractl-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    path = pattern;
    return true;
}

bool FolderTakesNewFiles(const std::string& folder)
{
    // Making an entry in a folder needs write and search permission on it.
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

int OpenForAppend(const std::string& path)
{
    // With O_NONBLOCK, a write-only open of a FIFO with no reader fails at once instead of
    // waiting. O_NOCTTY keeps a terminal from becoming the controlling one. 0644 is applied before
    // the umask.
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
}

std::vector<std::string> SerialDevices()
{
    // The by-id links come first. A device can appear both as its link and as its ttyUSB or ttyACM
    // name.
    std::vector<std::string> devices = Glob("/dev/serial/by-id/*");
    for (const char* pattern : {"/dev/ttyUSB*", "/dev/ttyACM*"})
        for (const std::string& path : Glob(pattern))
            devices.push_back(path);
    for (const std::string& path : Glob("/dev/ttyS*"))
        if (HasUart(path))
            devices.push_back(path);
    return devices;
}

const char* const kNoSerialDevices = "no serial devices found (/dev/serial/by-id, ttyUSB, ttyACM, ttyS with a UART)";
const char* const kNoPortPermission =
    "no permission (serial ports belong to the dialout group: sudo adduser $USER dialout)";

void CatchStopSignals(void (*stop)(int))
{
    // sa_flags stays zero, so without SA_RESTART a blocking call that the signal interrupts
    // returns EINTR.
    struct sigaction action {};
    action.sa_handler = stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

std::string LocalTimeStamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff is in seconds east of UTC: -16200 s gives -270 minutes, printed "-04:30".
    const long offset = local.tm_gmtoff / 60;
    const long minutes = offset < 0 ? -offset : offset;
    char text[96];
    // %.31s bounds the date part, and tv_nsec / 1000000 gives milliseconds from 0 to 999.
    std::snprintf(text, sizeof text, "%.31s.%03ld%c%02ld:%02ld", date, now.tv_nsec / 1000000, offset < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text;
}

std::string Sha256Hex(const void* bytes, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Any outcome other than a 32-byte digest gives an empty string.
    if (EVP_Digest(bytes, size, digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, high half first: 0x3a gives "3a".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

}  // namespace SystemSeam
