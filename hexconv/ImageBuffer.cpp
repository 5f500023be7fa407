#include "ImageBuffer.h"

#include <cstring>

#ifdef _WIN32
#include <cstdlib>

// The system gives large zeroed blocks from fresh pages, touched only when written.
ImageBuffer::ImageBuffer(std::size_t size, std::size_t capacity)
{
    m_reserved = capacity;
    m_bytes = static_cast<std::uint8_t*>(std::calloc(capacity, 1));
    if (m_bytes == nullptr)
        return;
    std::memset(m_bytes, 0xFF, size);
    m_size = size;
}

ImageBuffer::~ImageBuffer()
{
    std::free(m_bytes);
}
#else
#include <sys/mman.h>
#include <unistd.h>

ImageBuffer::ImageBuffer(std::size_t size, std::size_t capacity)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_reserved = (capacity + page - 1) / page * page;
    // Anonymous pages read as zeros until written and cost nothing until then.
    void* memory =
        ::mmap(nullptr, m_reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return;
    m_bytes = static_cast<std::uint8_t*>(memory);
    std::memset(m_bytes, 0xFF, size);
    m_size = size;
}

ImageBuffer::~ImageBuffer()
{
    if (m_bytes != nullptr)
        ::munmap(m_bytes, m_reserved);
}
#endif
