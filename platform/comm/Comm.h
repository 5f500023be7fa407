// Serial ports, with the calls and records the device link is written against, over POSIX
// termios. Only serial devices (and pseudo-terminals) are served; every call is synchronous.
#pragma once

#include "platform/afx/AfxTypes.h"
#include "platform/afx/LastError.h"

#include <cstdint>
#include <string>

using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;
inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;

struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 0;
    DWORD fBinary : 1 = 1;
    DWORD fParity : 1 = 0;
    DWORD fOutxCtsFlow : 1 = 0;
    DWORD fOutxDsrFlow : 1 = 0;
    DWORD fDtrControl : 2 = 0;
    DWORD fDsrSensitivity : 1 = 0;
    DWORD fTXContinueOnXoff : 1 = 0;
    DWORD fOutX : 1 = 0;
    DWORD fInX : 1 = 0;
    DWORD fErrorChar : 1 = 0;
    DWORD fNull : 1 = 0;
    DWORD fRtsControl : 2 = 0;
    DWORD fAbortOnError : 1 = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

// Maps a port name to the device path it opens. "ComN" (N from 1) opens the path the resolver
// gives for it, else /dev/ttyS{N-1}; a name that starts with '/' is taken as a path. Any other
// name opens nothing. The application installs a resolver that reads the profile's "PORTS"
// section; without one, only the defaults apply.
using CommPathResolver = std::string (*)(const std::string& portName);
void SetCommPathResolver(CommPathResolver resolver);
std::string CommDevicePath(const std::string& portName);  // "" when the name opens nothing

// Opens the port exclusively: a port another process holds (even one running as root) fails.
// Returns INVALID_HANDLE_VALUE on failure: a name that opens nothing, a missing device, anything
// that is not a tty, a port held by flock or TIOCEXCL, no access asked, a disposition other than
// OPEN_EXISTING. The port is always exclusive and unbuffered, whatever shareMode and the flags
// say; access picks read, write or both. A fresh port is binary (raw mode, no XON/XOFF, as
// serial ports start elsewhere) and keeps its speed, frame and parity; its time-outs are all 0.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Releases the lock, the exclusive flag and the descriptor. FALSE for a handle that is not an
// open port (closed already, INVALID_HANDLE_VALUE, nullptr).
BOOL CloseHandle(HANDLE handle);

// Every call below returns FALSE at once, and writes nothing through its pointers but a count of
// 0, for a handle that is not an open port. Transfers are synchronous: a non-null overlapped is
// refused the same way.

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts);

// The line settings as the port has them. SetCommState applies the settings, reads them back,
// and returns FALSE when the port did not take them; a DCB a tty cannot carry out (a rate with
// no termios speed, DSR flow control, 1.5 stop bits with 8 data bits...) is refused before
// anything is applied. NOPARITY clears PARENB only, so a DCB read with GetCommState and written
// back keeps the port's parity bits exactly. Fields a tty has no room for (XonLim, ErrorChar,
// fNull, fAbortOnError...) are kept with the handle and reported back, without effect.
BOOL GetCommState(HANDLE handle, DCB* dcb);
BOOL SetCommState(HANDLE handle, const DCB* dcb);

// Reads up to toRead bytes. Returns as soon as toRead bytes have arrived, or when
// ReadTotalTimeoutConstant + toRead x ReadTotalTimeoutMultiplier ms have passed, with what
// arrived: if *bytesRead is less than toRead, the time-out was reached (or the other end hung up,
// which ends the wait at once). Bytes land at the start of buffer; the rest of buffer is not
// touched. TRUE when the read completed or timed out; FALSE when the line failed (hang-up, I/O
// error), with *bytesRead telling what arrived before. All read time-outs 0: wait for all bytes.
// ReadIntervalTimeout = MAXDWORD with both totals 0: take what is there and return at once; a
// ReadIntervalTimeout other than 0 ends the read when that long passes between two bytes.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* bytesRead, void* overlapped);

// Writes toWrite bytes, waiting at most WriteTotalTimeoutConstant +
// toWrite x WriteTotalTimeoutMultiplier ms (no limit when both are 0) for room in the output
// queue, then until they have left the port (as FlushFileBuffers waits). *bytesWritten tells
// how many went out; FALSE when not all did.
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* bytesWritten, void* overlapped);

// Waits until everything written has left the port (tcdrain). The output queue is watched
// first: when it has not shrunk for the write time-out of the bytes still in it, the wait is
// given up and FALSE returned, so that a line held by flow control cannot hang the caller. With
// no write time-out set it waits as long as it takes.
BOOL FlushFileBuffers(HANDLE handle);

inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

// Throws away what waits in the input (PURGE_RXCLEAR) and/or output (PURGE_TXCLEAR) queue.
BOOL PurgeComm(HANDLE handle, DWORD flags);
