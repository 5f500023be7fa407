#include "CodImage.h"

#include "platform/crt/Rand.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

// The bytes of block up to and including its last one that is not 0xFF; 0 when all are 0xFF.
// Eight bytes at a time from the end, since an image's trailing fill is most of what is scanned.
std::size_t CarriedLength(const BYTE* block, std::size_t size)
{
    std::size_t end = size;
    while (end % 8 != 0) {
        if (block[end - 1] != 0xFF)
            return end;
        --end;
    }
    while (end > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, block + end - 8, 8);
        if (word != ~std::uint64_t{0})
            break;
        end -= 8;
    }
    while (end > 0 && block[end - 1] == 0xFF)
        --end;
    return end;
}

// out[i] = plain[i] + the key byte of data position position + i, for i < size: in runs that
// follow the key from where the position enters it to its end, so that each run is a plain sum
// of two arrays, which the compiler does many bytes at a time. plain == nullptr stands for 0xFF
// bytes, the fill held back.
void Scramble(BYTE* out, const BYTE* plain, std::size_t size, const CodKey& key, std::size_t position)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t k = (position + done) % kCodKeySize;
        const std::size_t n = std::min(size - done, kCodKeySize - k);
        BYTE* to = out + done;
        const BYTE* keyRun = key.data() + k;
        if (plain == nullptr) {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = static_cast<BYTE>(0xFF + keyRun[i]);
        } else {
            const BYTE* from = plain + done;
            for (std::size_t i = 0; i < n; ++i)
                to[i] = static_cast<BYTE>(from[i] + keyRun[i]);
        }
        done += n;
    }
}

// A block of kBlock bytes, not cleared: each is written before it is read.
std::unique_ptr<BYTE[]> NewBlock()
{
    return std::make_unique_for_overwrite<BYTE[]>(kBlock);
}

// size bytes of plain (or of fill, for nullptr) scrambled for the data positions from position
// on and sent to sink, through out (kBlock bytes) a block at a time.
bool PutScrambled(ByteSink& sink, BYTE* out, const BYTE* plain, std::size_t size, const CodKey& key,
                  std::size_t position)
{
    while (size > 0) {
        const std::size_t n = std::min(size, kBlock);
        Scramble(out, plain, n, key, position);
        if (!sink.Write(out, n))
            return false;
        if (plain != nullptr)
            plain += n;
        size -= n;
        position += n;
    }
    return true;
}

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

    const std::unique_ptr<BYTE[]> in = NewBlock();
    const std::unique_ptr<BYTE[]> out = NewBlock();
    std::size_t position = 0;  // of the first byte of the block, counted from the start of the data
    std::size_t heldFill = 0;  // 0xFF bytes read but not yet written: they may be the trailing fill
    for (;;) {
        const long got = bin.Read(in.get(), kBlock);
        if (got < 0)
            return CodResult::ReadFailed;
        if (got == 0)
            break;
        const auto size = static_cast<std::size_t>(got);
        const std::size_t carried = CarriedLength(in.get(), size);
        if (carried == 0) {
            heldFill += size;
        } else {
            // The fill held back so far is data after all: it goes out before this block.
            if (!PutScrambled(cod, out.get(), nullptr, heldFill, key, position - heldFill) ||
                !PutScrambled(cod, out.get(), in.get(), carried, key, position))
                return CodResult::WriteFailed;
            heldFill = size - carried;
        }
        position += size;
    }
    return CodResult::Done;
}

CodResult DecodeCod(ByteSource& cod, ByteSink& bin, std::size_t limit)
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
        // One byte past the limit is enough to tell a longer image.
        const std::size_t want = std::min(in.size(), limit - position + 1);
        const long got = cod.Read(in.data(), want);
        if (got < 0)
            return CodResult::ReadFailed;
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > limit - position)
            return CodResult::TooLong;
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

std::optional<std::vector<BYTE>> DecodeCod(std::span<const BYTE> cod, std::size_t limit)
{
    MemorySource source(cod.data(), cod.size());
    MemorySink sink;
    if (DecodeCod(source, sink, limit) != CodResult::Done)
        return std::nullopt;
    return std::move(sink.bytes);
}
