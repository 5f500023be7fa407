/*
 * Memory-backed stream ends: reads walk a fixed buffer in order, and writes append to a vector.
 */
#include "ByteStream.h"

#include <algorithm>

long MemorySource::Read(BYTE* buffer, std::size_t size)
{
    // Clamped to what remains, so every read at the end returns 0.
    const std::size_t count = std::min(size, m_size - m_position);
    std::copy_n(m_bytes + m_position, count, buffer);
    m_position += count;
    return static_cast<long>(count);
}

bool MemorySink::Write(const BYTE* data, std::size_t size)
{
    bytes.insert(bytes.end(), data, data + size);
    return true;
}
