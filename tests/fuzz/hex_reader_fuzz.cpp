// libFuzzer target for the HEX reader: whatever the input, reading ends, every offset stays inside
// the bound the image file may grow to, and the outcome agrees with what was reported on the way.
// The seeds are valid records (right checksums, types 02 to 05) as well as broken ones, so that the
// search starts past the checksum test.
// Built and run by scripts/fuzz.sh.
#include "hexconv/HexReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class BytesSource : public HexSource {
public:
    BytesSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Next(char& ch) override
    {
        if (m_at == m_size)
            return false;
        ch = static_cast<char>(m_data[m_at++]);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

[[noreturn]] void Fail(const char* what, unsigned long value)
{
    std::fprintf(stderr, "hex_reader_fuzz: %s (%lu)\n", what, value);
    std::abort();
}

class CheckingSink : public HexSink {
public:
    void Write(std::uint32_t offset, std::uint8_t) override
    {
        if (offset >= kHexOffsetLimit)
            Fail("offset beyond the image bound", offset);
        ++writes;
    }
    void Misplaced(std::uint32_t record) override
    {
        if (record <= lastMisplaced)
            Fail("misplaced records out of order", record);
        lastMisplaced = record;
        if (++misplaced > kHexMisplacedLimit)
            Fail("reading went on after the misplaced-record limit", record);
    }

    std::size_t writes = 0;
    int misplaced = 0;
    std::uint32_t lastMisplaced = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BytesSource source(data, size);
    CheckingSink sink;
    std::uint32_t record = 0;
    const HexOutcome outcome = ReadHex(source, sink, record);
    // Every record begun takes at least one character, the one that is looked at for the colon.
    if (record == 0 || record > size + 1)
        Fail("stopped at a record that cannot have been read", record);
    if (outcome == HexOutcome::NotHex && record != sink.lastMisplaced)
        Fail("NotHex names another record than the last misplaced one", record);
    if ((outcome == HexOutcome::NotHex) != (sink.misplaced == kHexMisplacedLimit))
        Fail("NotHex does not match the misplaced count", static_cast<unsigned long>(sink.misplaced));
    // Every data byte is made of two characters of the input.
    if (sink.writes * 2 > size)
        Fail("more bytes written than the input holds", sink.writes);
    return 0;
}
