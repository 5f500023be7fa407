#include "NamedPipe.h"

#include <windows.h>

NamedPipe::NamedPipe(const std::string& name) : m_path("\\\\.\\pipe\\" + name)
{
    m_handle = CreateNamedPipeA(m_path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
}

NamedPipe::~NamedPipe()
{
    if (IsMade())
        CloseHandle(m_handle);
}

bool NamedPipe::IsMade() const
{
    return m_handle != INVALID_HANDLE_VALUE;
}
