#include "HexReader.h"

#include "HexReaderLoop.h"

namespace {

// The virtual interface in the shape the loop takes; the tests and the fuzzer read through it.
class VirtualSource {
public:
    explicit VirtualSource(HexSource& source) : m_source(source) {}
    bool Next(char& ch) { return m_source.Next(ch); }

private:
    HexSource& m_source;
};

class VirtualSink {
public:
    explicit VirtualSink(HexSink& sink) : m_sink(sink) {}
    void Record(std::uint32_t address, const std::uint8_t* data, int count)
    {
        for (int i = 0; i < count; ++i)
            m_sink.Write(address + static_cast<std::uint32_t>(i), data[i]);
    }
    void Misplaced(std::uint32_t record) { m_sink.Misplaced(record); }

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
    VirtualSource input(source);
    VirtualSink output(sink);
    return ReadHexRecords(input, output, record);
}
