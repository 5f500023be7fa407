// The two ends of a byte stream the COD encoding runs between: a source read in blocks and a sink
// written in blocks. Files, memory and anything else fit behind them.
#pragma once

#include "platform/afx/AfxTypes.h"

#include <cstddef>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer: the count read, 0 at the end, -1 when reading failed.
    virtual long Read(BYTE* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes size bytes; false when they could not all be written.
    virtual bool Write(const BYTE* bytes, std::size_t size) = 0;
};

// Memory as a source, for tests and for images built in memory.
class MemorySource : public ByteSource {
public:
    MemorySource(const BYTE* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
    long Read(BYTE* buffer, std::size_t size) override;

private:
    const BYTE* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
};

class MemorySink : public ByteSink {
public:
    bool Write(const BYTE* bytes, std::size_t size) override;
    std::vector<BYTE> bytes;
};
