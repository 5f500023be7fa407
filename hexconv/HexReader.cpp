#include "HexReader.h"

#include "HexReaderLoop.h"

namespace {

// The virtual source in the shape the loop takes, read ahead in blocks. They are small, so that
// records often straddle two of them and the tests and the fuzzer see both ways the loop reads a
// record: from memory, and a character at a time.
class VirtualFiller {
public:
    explicit VirtualFiller(HexSource& source) : m_source(source) {}
    std::size_t Fill(char* to, std::size_t most)
    {
        std::size_t n = 0;
        while (n < most && !m_ended) {
            if (m_source.Next(to[n]))
                ++n;
            else
                m_ended = true;
        }
        return n;
    }

private:
    HexSource& m_source;
    bool m_ended = false;  // the source said so once; it is not asked again
};

constexpr std::size_t kVirtualBlock = 64;

class VirtualSink {
public:
    explicit VirtualSink(HexSink& sink) : m_sink(sink) {}
    void Record(std::uint32_t address, const std::uint8_t* data, int count)
    {
        for (int i = 0; i < count; ++i)
            m_sink.Write(address + static_cast<std::uint32_t>(i), data[i]);
    }
    void Misplaced(std::uint32_t record, std::uint32_t /*line*/) { m_sink.Misplaced(record); }

private:
    HexSink& m_sink;
};

}  // namespace

std::uint8_t HexDigit(char ch)
{
    return hexread::DigitValue(ch);
}

HexOutcome ReadHex(HexSource& source, HexSink& sink)
{
    std::uint32_t record = 0;
    return ReadHex(source, sink, record);
}

HexOutcome ReadHex(HexSource& source, HexSink& sink, std::uint32_t& record)
{
    HexPlace place;
    const HexOutcome outcome = ReadHex(source, sink, place);
    record = place.record;
    return outcome;
}

HexOutcome ReadHex(HexSource& source, HexSink& sink, HexPlace& place)
{
    VirtualFiller filler(source);
    hexread::BlockSource<VirtualFiller, kVirtualBlock> input(filler);
    VirtualSink output(sink);
    return ReadHexRecords(input, output, place);
}
