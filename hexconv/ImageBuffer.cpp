/*
 * Allocates the full capacity up front but fills only the first size bytes with 0xFF; if
 * allocation fails, IsValid is false and Size is zero.
 */
#include "ImageBuffer.h"

#include <cstdlib>

ImageBuffer::ImageBuffer(std::size_t size, std::size_t capacity)
{
    m_bytes = static_cast<std::uint8_t*>(std::malloc(capacity));
    if (m_bytes == nullptr)
        return;
    std::memset(m_bytes, 0xFF, size);
    m_size = size;
}

ImageBuffer::~ImageBuffer()
{
    std::free(m_bytes);
}
