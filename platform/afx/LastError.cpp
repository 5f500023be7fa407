/*
 * Keeps a per-thread last error on systems other than Windows, turns errno values into the
 * platform's error codes, and turns codes into short English reasons. On Windows the system's own
 * GetLastError and SetLastError are used, so only the mapping and the reasons are defined there.
 * SetLastErrorFromErrno chains the two steps: it maps errno, stores the result and returns it. An
 * errno with no case here becomes ERROR_GEN_FAILURE, and a code with no case reads as
 * "input/output error".
 */
#include "LastError.h"

#include <cerrno>

#ifndef _WIN32
namespace {

// thread_local, so a failure on one thread never shows up in another thread's GetLastError; it
// starts as ERROR_SUCCESS.
thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}
#endif

DWORD ErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    // Both read as a sharing violation, so a caller can tell a busy port from a refused one
    // (EACCES, EPERM).
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case ENXIO:
    case ENODEV:
        return ERROR_DEV_NOT_EXIST;
    case ENOTTY:
        return ERROR_INVALID_FUNCTION;
    case EISDIR:
        return ERROR_DIRECTORY;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return ERROR_HANDLE_DISK_FULL;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno()
{
    // errno is read before any other call can change it.
    const DWORD error = ErrorFromErrno(errno);
    SetLastError(error);
    return error;
}

CString ErrorReason(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return "no error";
    case ERROR_INVALID_FUNCTION:
        // Only ENOTTY maps to this code: a terminal call was made on something that is no
        // terminal, which here means no serial port.
        return "not a serial port";
    case ERROR_FILE_NOT_FOUND:
        return "no such file or device";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
        return "no such path";
    case ERROR_ACCESS_DENIED:
        return "permission denied";
    case ERROR_WRITE_PROTECT:
        return "read-only file system";
    case ERROR_SHARING_VIOLATION:
        return "busy: another program holds it";
    case ERROR_DEV_NOT_EXIST:
        return "no device behind it";
    case ERROR_DIRECTORY:
        return "a folder, not a file";
    case ERROR_HANDLE_DISK_FULL:
        return "no space left on device";
    case ERROR_FILE_EXISTS:
        return "already exists";
    case ERROR_INVALID_PARAMETER:
        return "invalid argument";
    case ERROR_INVALID_HANDLE:
        return "not open";
    // No errno value maps to this code or to ERROR_NOT_READY; only a direct SetLastError produces
    // them.
    case ERROR_BAD_COMMAND:
        return "does not take the requested line settings";
    case ERROR_NOT_READY:
        return "not ready";
    case ERROR_BROKEN_PIPE:
        return "broken pipe: the reading end is closed";
    default:
        return "input/output error";
    }
}
