// A pseudo-terminal for the serial tests: the test drives the master side, the comm layer opens
// the slave by its path.
#pragma once

#include "platform/afx/AfxTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool IsOpen() const { return m_master >= 0 && !m_slavePath.empty(); }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }

    // Closing the master hangs the slave up, as unplugging the device does.
    void CloseMaster();

    // Sends bytes from the device's side; true when all went.
    bool Send(const std::vector<BYTE>& bytes) const;

    // What the device's side receives: up to count bytes, until nothing more has come for
    // quietMs.
    std::vector<BYTE> Receive(std::size_t count, int quietMs) const;

private:
    int m_master = -1;
    std::string m_slavePath;
};
