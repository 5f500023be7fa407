// The program's side of a line in the model's tests: a slave opened with plain POSIX calls, raw,
// with reads bounded by poll.
#pragma once

#include "tools/qk6120-sim/Bytes.h"

#include <chrono>
#include <string>
#include <string_view>

class PtyClient {
public:
    explicit PtyClient(const std::string& path);
    explicit PtyClient(int fd);  // takes an open descriptor (a socket, say)
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    void Write(const qk6120::Bytes& bytes);
    void Write(std::string_view bytes);
    // Returns once `count` bytes are in or the time-out ran out, with what arrived.
    qk6120::Bytes Read(std::size_t count, std::chrono::milliseconds timeout);
    // True once the other end is gone (end of file or EIO) within the time-out.
    bool WaitForHangUp(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};
