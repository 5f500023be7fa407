// The reason of the last failure on this thread, as the platform's GetLastError gives it: the
// serial calls and CFile set it from errno when they fail, so a caller can tell a missing port
// from a busy one, a refused one or a file that is not a serial port at all.
#pragma once

#include "AfxTypes.h"
#include "CString.h"

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;  // the call does not apply: not a serial port
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;  // another program holds it
inline constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_DEV_NOT_EXIST = 55;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_DIRECTORY = 267;    // a folder where a file was expected
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;  // the reading end of a pipe is closed
inline constexpr DWORD ERROR_BAD_COMMAND = 22;   // the device did not take the settings

#ifdef _WIN32
// The system's own: what its calls leave there is what callers read, with nothing copied between.
// Declared as the system declares them, so that a file that includes <windows.h> as well agrees.
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);
extern "C" __declspec(dllimport) void __stdcall SetLastError(unsigned long error);
#else
DWORD GetLastError();
void SetLastError(DWORD error);
#endif

// The platform's code for an errno value.
DWORD ErrorFromErrno(int errnoValue);
// Sets the last error from errno and returns it.
DWORD SetLastErrorFromErrno();

// A short English reason for an error code ("permission denied", "busy: another program holds
// it"...), for messages on stderr.
CString ErrorReason(DWORD error);
