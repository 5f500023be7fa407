#include "CodImage.h"

#include "platform/crt/Rand.h"

#include <algorithm>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// Collects output into blocks so that the sink sees few, large writes.
class BlockWriter {
public:
    explicit BlockWriter(ByteSink& sink) : m_sink(sink) { m_buffer.reserve(kBlock); }

    bool Put(BYTE b)
    {
        m_buffer.push_back(b);
        return m_buffer.size() < kBlock || Flush();
    }

    bool Flush()
    {
        const bool ok = m_buffer.empty() || m_sink.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    ByteSink& m_sink;
    std::vector<BYTE> m_buffer;
};

}  // namespace

CodKey DrawCodKey()
{
    CodKey key;
    for (BYTE& k : key)
        k = static_cast<BYTE>(crt::rand() & 0xFF);
    return key;
}

CodResult EncodeCod(ByteSource& bin, ByteSink& cod, const CodKey& key)
{
    if (!cod.Write(key.data(), key.size()))
        return CodResult::WriteFailed;

    BlockWriter out(cod);
    std::vector<BYTE> in(kBlock);
    std::size_t position = 0;  // of the next byte read, counted from the start of the data
    std::size_t heldFill = 0;  // 0xFF bytes read but not yet written: they may be the trailing fill
    for (;;) {
        const long got = bin.Read(in.data(), in.size());
        if (got < 0)
            return CodResult::ReadFailed;
        if (got == 0)
            break;
        for (long i = 0; i < got; ++i, ++position) {
            const BYTE b = in[static_cast<std::size_t>(i)];
            if (b == 0xFF) {
                ++heldFill;
                continue;
            }
            for (std::size_t p = position - heldFill; p < position; ++p)
                if (!out.Put(ScrambleByte(0xFF, key, p)))
                    return CodResult::WriteFailed;
            heldFill = 0;
            if (!out.Put(ScrambleByte(b, key, position)))
                return CodResult::WriteFailed;
        }
    }
    return out.Flush() ? CodResult::Done : CodResult::WriteFailed;
}

CodResult DecodeCod(ByteSource& cod, ByteSink& bin)
{
    CodKey key;
    std::size_t keyBytes = 0;
    while (keyBytes < kCodKeySize) {
        const long got = cod.Read(key.data() + keyBytes, kCodKeySize - keyBytes);
        if (got < 0)
            return CodResult::ReadFailed;
        if (got == 0)
            return CodResult::NotCod;
        keyBytes += static_cast<std::size_t>(got);
    }

    BlockWriter out(bin);
    std::vector<BYTE> in(kBlock);
    std::size_t position = 0;
    for (;;) {
        const long got = cod.Read(in.data(), in.size());
        if (got < 0)
            return CodResult::ReadFailed;
        if (got == 0)
            break;
        for (long i = 0; i < got; ++i, ++position)
            if (!out.Put(UnscrambleByte(in[static_cast<std::size_t>(i)], key, position)))
                return CodResult::WriteFailed;
    }
    return out.Flush() ? CodResult::Done : CodResult::WriteFailed;
}

std::vector<BYTE> EncodeCod(std::span<const BYTE> bin, const CodKey& key)
{
    MemorySource source(bin.data(), bin.size());
    MemorySink sink;
    EncodeCod(source, sink, key);
    return std::move(sink.bytes);
}

std::optional<std::vector<BYTE>> DecodeCod(std::span<const BYTE> cod)
{
    MemorySource source(cod.data(), cod.size());
    MemorySink sink;
    if (DecodeCod(source, sink) != CodResult::Done)
        return std::nullopt;
    return std::move(sink.bytes);
}
