// ImageBuffer: the BIN image built in memory, to be written out in one piece. It begins as the
// 0xFF fill and grows to the highest offset written, the stretch past the fill reading as zero
// bytes, which is what a file extended by positioning past its end gives.
//
// The whole range a reader may address (kHexOffsetLimit) is allocated at once, untouched: the
// system gives it pages only where something is written, so a large image is never copied while it
// grows and memory holds the image and little else. It comes from the ordinary heap, so that a
// process converting one file after another reuses the pages of the last image instead of having
// fresh ones cleared for it each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ImageBuffer {
public:
    // size is the fill: that many 0xFF bytes; capacity the bound on every offset.
    ImageBuffer(std::size_t size, std::size_t capacity);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Whether the memory could be reserved; nothing else works without it.
    bool IsValid() const { return m_bytes != nullptr; }

    // count bytes placed from offset on; offset + count must stay within the capacity. The image
    // ends at its highest byte written: a record of no bytes (an end record at a high address, say)
    // makes it no longer.
    void Put(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count)
    {
        if (count == 0)
            return;
        // Heap memory holds whatever it held before: the stretch between the image's end and a
        // record beyond it is cleared here, so every byte below Size() is defined.
        if (offset > m_size)
            std::memset(m_bytes + m_size, 0, offset - m_size);
        // Eight bytes at a time: a record's few bytes would otherwise go through a string move
        // whose start-up costs more than the copy.
        std::uint8_t* to = m_bytes + offset;
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8)
            std::memcpy(to + i, bytes + i, 8);
        for (; i < count; ++i)
            to[i] = bytes[i];
        if (offset + count > m_size)
            m_size = offset + count;
    }

    const std::uint8_t* Data() const { return m_bytes; }
    std::size_t Size() const { return m_size; }

private:
    std::uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
};
