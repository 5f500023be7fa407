// The system's serial calls, behind plain C++ types: this folder's .cpp is the one file of the
// serial layer that includes <windows.h>, whose HANDLE, DCB and CreateFileA would collide with
// the layer's own. Every call leaves the system's reason in GetLastError when it fails.
#pragma once

#include <cstdint>
#include <string>

namespace comm::win32 {

struct Timeouts {
    std::uint32_t readInterval;
    std::uint32_t readMultiplier;
    std::uint32_t readConstant;
    std::uint32_t writeMultiplier;
    std::uint32_t writeConstant;
};

// The system's DCB, field for field; the flags word holds its bit fields in the system's order.
struct LineState {
    std::uint32_t length;
    std::uint32_t baudRate;
    std::uint32_t flags;
    std::uint16_t reserved;
    std::uint16_t xonLim;
    std::uint16_t xoffLim;
    std::uint8_t byteSize;
    std::uint8_t parity;
    std::uint8_t stopBits;
    char xonChar;
    char xoffChar;
    char errorChar;
    char eofChar;
    char evtChar;
    std::uint16_t reserved1;
};

// Opens a serial device by its path (\\.\COM2), exclusively, synchronous; nullptr on failure. The
// port pointer stands for the system's handle in the calls below.
void* Open(const std::wstring& path, bool read, bool write);
bool Close(void* port);
bool SetTimeouts(void* port, const Timeouts& timeouts);
bool GetState(void* port, LineState& state);
bool SetState(void* port, const LineState& state);
bool Read(void* port, void* buffer, std::uint32_t count, std::uint32_t& got);
bool Write(void* port, const void* buffer, std::uint32_t count, std::uint32_t& put);
// Bytes written and not yet sent; nothing when the system cannot tell.
bool OutputQueued(void* port, std::uint32_t& queued);
bool Flush(void* port);
bool Purge(void* port, bool input, bool output);
// Milliseconds on a clock that only goes forward.
std::uint64_t NowMs();
void SleepMs(std::uint32_t ms);

}  // namespace comm::win32
