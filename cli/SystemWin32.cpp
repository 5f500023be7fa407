/*
 * Defines the system seam for Win32. Arguments come from the UTF-16 command line, and each path is
 * turned into UTF-16 at the call that uses it. File identity comes from volume serial and file
 * index through handles opened without access. The scratch folder gets a pid and clock-based name
 * under the temp path, and a file is made and removed to test whether a folder takes new files.
 * Serial devices come from the SERIALCOMM registry key, stop signals go through the C runtime's
 * signal, the offset comes from _mkgmtime, and SHA-256 comes from BCrypt.
 */
#include "SystemSeam.h"

#include "platform/afx/SystemWin32.h"

#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>

namespace SystemSeam {

std::vector<std::string> Arguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    // Entry 0 is the program name. A failed parse gives an empty list, and LocalFree releases the
    // array that CommandLineToArgvW allocated.
    for (int i = 1; i < count; ++i)
        arguments.push_back(afx_win32::Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

PathKind KindOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(afx_win32::Utf16(path).c_str(), GetFileExInfoStandard, &data))
        return PathKind::Missing;  // the system has left its reason
    // Everything that is not a folder counts as File, so Other never comes from here.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return PathKind::Folder;
    // Devices (NUL, COM1) have no attributes of a file on a disk; the framework's files refuse
    // them when opened.
    return PathKind::File;
}

namespace {

bool KeyOfHandle(HANDLE handle, FileKey& key)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    // The volume serial plus the 64-bit file index joined from its halves: high 1 and low 2 give
    // 0x100000002.
    key = {info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
           {}};
    return true;
}

}  // namespace

bool KeyOf(const std::string& path, FileKey& key)
{
    const std::filesystem::path wide(afx_win32::Utf16(path));
    // No access asked for: the call only looks, and a folder opens too.
    const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        // The handle is closed whether or not the information could be read.
        const bool known = KeyOfHandle(file, key);
        CloseHandle(file);
        return known;
    }
    // Not there yet: the folder, and the name folded as the system folds it when it compares names.
    std::wstring name = wide.filename().wstring();
    // "C:\out\x.bin" gives folder "C:\out" and name "x.bin"; a bare "x.bin" gives folder ".".
    const std::filesystem::path folder = wide.has_parent_path() ? wide.parent_path() : std::filesystem::path(L".");
    FileKey folderKey;
    // The folder must exist itself. A recursive key that carries a name means the folder is not
    // there either, and this returns false.
    if (name.empty() || name == L"." || name == L".." || !KeyOf(afx_win32::Utf8(folder.wstring()), folderKey) ||
        !folderKey.name.empty())
        return false;
    // Uppercased in place, so "Out.bin" and "OUT.BIN" give one key, as the case-insensitive name
    // compare treats them as one.
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    key = {folderKey.device, folderKey.file, afx_win32::Utf8(name)};
    return true;
}

bool StdoutKey(FileKey& key)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return out != INVALID_HANDLE_VALUE && out != nullptr && GetFileType(out) == FILE_TYPE_DISK && KeyOfHandle(out, key);
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool MakeScratchFolder(std::string& path)
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    // The clock's count seeds the names, and each attempt adds its number, so every try asks for a
    // different folder.
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            temp / (L"kovractl-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(stamp + attempt));
        if (std::filesystem::create_directory(folder, error)) {
            path = afx_win32::Utf8(folder.wstring());
            return true;
        }
        // create_directory returns false with no error when the name exists, and the loop tries
        // the next name. A real error ends the search at once.
        if (error)
            return false;
    }
    return false;
}

bool FolderTakesNewFiles(const std::string& folder)
{
    // Permissions on Windows are lists the process cannot read simply: a file made and removed
    // says what the system allows.
    const std::wstring probe =
        afx_win32::Utf16(folder) + L"\\.kovractl-probe-" + std::to_wstring(GetCurrentProcessId());
    // No sharing, and FILE_FLAG_DELETE_ON_CLOSE removes the probe at CloseHandle.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

int OpenForAppend(const std::string& path)
{
    // _O_BINARY writes bytes without CR-LF translation, and _O_NOINHERIT keeps the descriptor out
    // of child processes.
    return _wopen(afx_win32::Utf16(path).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

std::vector<std::string> SerialDevices()
{
    // What the drivers of the machine's serial ports register, as "COM3"...
    std::vector<std::string> devices;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return devices;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t value[64];
        // One wchar_t is held back for the terminator: 126 bytes of data end at index 63 of the
        // 64.
        DWORD valueBytes = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc =
            RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueBytes);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        // A value too long for the buffer fails with ERROR_MORE_DATA and is skipped, like any
        // value that is not a string.
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            continue;
        value[valueBytes / sizeof(wchar_t)] = L'\0';
        devices.push_back(afx_win32::Utf8(value));
    }
    RegCloseKey(key);
    return devices;
}

const char* const kNoSerialDevices = "no serial devices found (HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM)";
const char* const kNoPortPermission = "no permission";

void CatchStopSignals(void (*stop)(int))
{
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    // SIGBREAK, from Ctrl-Break, takes the place of SIGHUP, which the Windows runtime lacks.
    std::signal(SIGBREAK, stop);
}

std::string LocalTimeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder of the count in milliseconds: a count ending in 3125 gives 125.
    const long millis =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_s(&local, &seconds);
    // The local time read as if it were UTC, less the time itself: the offset, daylight saving
    // included.
    std::tm asUtc = local;
    const long offset = static_cast<long>(_mkgmtime(&asUtc) - seconds) / 60;
    // At local 09:15 on UTC+01:00, the local time read as UTC lies 3600 s ahead, so the offset is
    // 60 and prints "+01:00".
    const long minutes = offset < 0 ? -offset : offset;
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char text[96];
    std::snprintf(text, sizeof text, "%.31s.%03ld%c%02ld:%02ld", date, millis, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::string Sha256Hex(const void* bytes, std::size_t size)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // The provider is opened on each call and closed before every return that follows.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes at most a ULONG at a time.
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t left = size; ok && left > 0;) {
        // Pieces of 0x40000000 bytes: a 3 GiB input is hashed in three calls.
        const ULONG piece = static_cast<ULONG>(left < 0x40000000u ? left : 0x40000000u);
        ok = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(at), piece, 0));
        at += piece;
        left -= piece;
    }
    // A failure at any step skips the finish; the hash handle is destroyed only if it was made.
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok)
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The digest is always 32 bytes, so the result is 64 digits.
    for (const unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}  // namespace SystemSeam
