// A pseudo-terminal pair for tests: the program side opens SlavePath() through the serial layer,
// the test plays the device on the master.
#pragma once

#include <string>

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int Master() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }
    // Everything the program side has written so far, waiting at most timeoutMs for the first byte.
    std::string ReadAvailable(int timeoutMs = 0);
    void Write(const std::string& bytes);

private:
    int m_master = -1;
    int m_keepOpen = -1;  // keeps the slave side alive between opens by the program
    std::string m_slavePath;
};
