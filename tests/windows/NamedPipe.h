// A named pipe of the system's own (\\.\pipe\NAME) with nobody connected, for tests that need one;
// kept apart because <windows.h> and the framework's headers cannot meet in one file.
#pragma once

#include <string>

class NamedPipe {
public:
    explicit NamedPipe(const std::string& name);  // "kovra-test" makes \\.\pipe\kovra-test
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool IsMade() const;
    const std::string& Path() const { return m_path; }

private:
    void* m_handle;
    std::string m_path;
};
