#include "CodMatch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// Takes the decoded data and compares each byte with the BIN image's byte at the same position,
// reading the BIN image along; notes where the BIN image's data end (its last byte that is not
// 0xFF).
class ComparingSink : public ByteSink {
public:
    explicit ComparingSink(ByteSource& bin) : m_bin(bin), m_window(kBlock) {}

    bool Write(const BYTE* bytes, std::size_t size) override
    {
        while (size > 0) {
            if (m_at == m_fill && !Refill()) {
                // The BIN image has ended: every further COD byte is past its data.
                m_position += size;
                return true;
            }
            const std::size_t n = std::min(size, m_fill - m_at);
            if (!m_difference) {
                const auto [mine, theirs] = std::mismatch(bytes, bytes + n, m_window.data() + m_at);
                if (mine != bytes + n)
                    m_difference = m_position + static_cast<std::size_t>(mine - bytes);
            }
            bytes += n;
            size -= n;
            m_at += n;
            m_position += n;
        }
        return true;
    }

    // Reads what is left of the BIN image, for where its data end.
    void Finish()
    {
        m_at = m_fill;
        while (Refill())
            m_at = m_fill;
    }

    std::size_t Compared() const { return m_position; }
    std::size_t BinData() const { return m_binData; }
    bool BinFailed() const { return m_failed; }
    const std::optional<std::size_t>& Difference() const { return m_difference; }

private:
    bool Refill()
    {
        if (m_ended)
            return false;
        const long got = m_bin.Read(m_window.data(), m_window.size());
        if (got <= 0) {
            m_failed = got < 0;
            m_ended = true;
            return false;
        }
        m_windowStart += m_fill;
        m_fill = static_cast<std::size_t>(got);
        m_at = 0;
        const auto last = std::find_if(m_window.rend() - static_cast<std::ptrdiff_t>(m_fill), m_window.rend(),
                                       [](BYTE b) { return b != 0xFF; });
        if (last != m_window.rend())
            m_binData = m_windowStart + static_cast<std::size_t>(m_window.rend() - last);
        return true;
    }

    ByteSource& m_bin;
    std::vector<BYTE> m_window;
    std::size_t m_windowStart = 0;  // BIN offset of m_window[0]
    std::size_t m_fill = 0;         // bytes of the window read from the BIN image
    std::size_t m_at = 0;           // the next window byte to compare
    std::size_t m_position = 0;     // COD data bytes taken so far
    std::size_t m_binData = 0;      // the BIN image's data length so far
    std::optional<std::size_t> m_difference;
    bool m_ended = false;
    bool m_failed = false;
};

}  // namespace

CodMatch MatchCod(ByteSource& cod, ByteSource& bin, std::size_t limit)
{
    ComparingSink sink(bin);
    CodMatch match;
    match.cod = DecodeCod(cod, sink, limit);
    sink.Finish();
    match.binReadFailed = sink.BinFailed();
    match.carried = sink.Compared();
    match.expected = sink.BinData();
    // Past the shorter of the two, a byte is a difference of length, not of content.
    if (sink.Difference() && *sink.Difference() < std::min(match.carried, match.expected))
        match.firstDifference = sink.Difference();
    return match;
}
