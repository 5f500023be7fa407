// The device's end of the serial line: the master of a new pseudo-terminal, an existing device, or
// any descriptor handed over. Always non-blocking; set to raw 9600 8N2 where it is a terminal.
#pragma once

#include <string>

namespace qk6120 {

class Line {
public:
    Line() = default;
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // A new pseudo-terminal; the program opens SlavePath().
    bool OpenPty(std::string* error);
    bool OpenDevice(const std::string& path, std::string* error);
    // Takes fd as the line; closes it at the end only when owned.
    bool Attach(int fd, bool owned, std::string* error);

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    bool IsSocket() const { return m_socket; }
    // The pseudo-terminal's slave; it stays known after the line is closed.
    const std::string& SlavePath() const { return m_slavePath; }

    // Closes the line so that the other side sees it go: a pseudo-terminal's slave then reads
    // end-of-file or EIO, a socket's peer end-of-file. A descriptor not owned is only let go.
    void HangUp();
    void Close();

private:
    bool Take(int fd, bool owned, std::string* error);

    int m_fd = -1;
    bool m_owned = false;
    bool m_socket = false;
    std::string m_slavePath;
};

}  // namespace qk6120
