// The library's reader against the reader it replaced, kept in ReferenceHexReader: over the seed
// corpus, the conversion cases and seeded mutations of them, both must place the same bytes in the
// same order, report the same records and stop alike; and Convert must leave the same image (or
// none) and show the same messages, in the same order, as the conversion around the old reader.
#include "HexCases.h"
#include "ReferenceHexReader.h"

#include "hexconv/HexReader.h"
#include "hexconv/Trovix.h"
#include "platform/afx/Prompts.h"
#include "tests/support/HexText.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string name;
    std::string text;
};

class TextSource : public HexSource {
public:
    explicit TextSource(std::string_view text) : m_text(text) {}
    bool Next(char& ch) override
    {
        if (m_at == m_text.size())
            return false;
        ch = m_text[m_at++];
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Everything a reader tells its sink, in the order it tells it.
class EventSink : public HexSink {
public:
    void Write(std::uint32_t offset, std::uint8_t value) override
    {
        events.push_back(std::uint64_t{offset} << 8 | value);
    }
    void Misplaced(std::uint32_t record) override { events.push_back(std::uint64_t{1} << 63 | record); }

    std::vector<std::uint64_t> events;
};

class RecordingPrompts : public AfxPrompts {
public:
    int MessageBox(const CString& text, const CString&, UINT type) override
    {
        messages.push_back(text.str());
        types.push_back(type);
        return IDOK;
    }
    BOOL OpenFile(const CString&, DWORD, CString& path) override
    {
        path.Empty();
        return FALSE;
    }

    std::vector<std::string> messages;
    std::vector<UINT> types;
};

std::uint8_t Byte(std::mt19937& random)
{
    return static_cast<std::uint8_t>(random() & 0xFF);
}

// Data records strewn over several segments and upper addresses, start records among them, so that
// mutations have every kind of record to work on; the last upper address lies just under the bound.
std::vector<Input> GeneratedInputs()
{
    std::mt19937 random(6120);
    auto record = [&](std::string& text, unsigned address, std::size_t count) {
        std::vector<std::uint8_t> data(count);
        for (std::uint8_t& b : data)
            b = Byte(random);
        text += HexRecord(0, address & 0xFFFF, data);
    };
    std::string segments;
    for (unsigned segment : {0x0000u, 0x1000u, 0x3000u, 0xF000u}) {
        segments += HexSegment(segment);
        for (int i = 0; i < 6; ++i)
            record(segments, static_cast<unsigned>(random()), 1 + random() % 32);
    }
    segments += HexEnd();

    std::string upper;
    for (unsigned value : {0x0000u, 0x0002u, 0x0011u, 0x00FFu, 0x0100u}) {
        upper += HexUpper(value);
        for (int i = 0; i < 4; ++i)
            record(upper, static_cast<unsigned>(value == 0x0100 ? random() % 200 : random()), 1 + random() % 16);
    }
    upper += HexStart(3, 0x12345678) + HexStart(5, 0x00001000) + HexEnd();

    std::string full;
    for (unsigned address = 0; address < 0x1000; address += 16)
        record(full, address, 16);
    full += HexEnd();
    std::vector<Input> inputs = {
        {"generated segments", segments}, {"generated upper addresses", upper}, {"generated block", full}};

    // Long records, in lowercase, and with a character on either side of each range of digits
    // standing for one digit, early, in the middle and last: each given the checksum that lets it
    // through, so that what a spoilt digit makes of its byte reaches the image.
    std::string lowercase;
    for (unsigned address = 0; address < 0x100; address += 32) {
        std::string line =
            HexRecord(0, address, std::vector<std::uint8_t>(32, static_cast<std::uint8_t>(address + 0xA7)));
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char ch) { return static_cast<char>(std::tolower(ch)); });
        lowercase += line;
    }
    inputs.push_back({"generated lowercase", lowercase + HexEnd()});
    for (const char spoiler : std::string_view("/:@G`gZz[{\x7F\x80\xFF\0", 14)) {
        std::string text;
        for (const std::size_t digit : {0u, 1u, 15u, 30u, 31u}) {
            std::vector<std::uint8_t> data(16);
            for (std::uint8_t& b : data)
                b = Byte(random);
            std::string line = HexRecord(0, static_cast<unsigned>(digit * 16), data);
            line[9 + digit] = spoiler;
            for (unsigned checksum = 0; checksum < 256; ++checksum) {
                static const char hex[] = "0123456789ABCDEF";
                line[41] = hex[checksum >> 4];
                line[42] = hex[checksum & 0xF];
                const std::string trial = line + HexEnd();
                TextSource source(trial);
                EventSink sink;
                std::uint32_t stoppedAt = 0;
                if (ReferenceReadHex(source, sink, stoppedAt) == HexOutcome::Complete)
                    break;
            }
            text += line;
        }
        inputs.push_back(
            {"generated spoilt digit " + std::to_string(static_cast<unsigned char>(spoiler)), text + HexEnd()});
    }
    return inputs;
}

std::vector<Input> BaseInputs()
{
    std::vector<Input> inputs;
    for (const auto& entry : fs::directory_iterator(KOVRA_HEX_CORPUS))
        inputs.push_back({"corpus " + entry.path().filename().string(), ReadWholeFile(entry.path())});
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    for (const hexcases::FileCase& c : hexcases::FileCases())
        inputs.push_back({std::string("conversion case ") + c.name, c.text});
    for (const hexcases::ReaderCase& c : hexcases::ReaderCases())
        inputs.push_back({std::string("reader case ") + c.name, c.text});
    for (Input& generated : GeneratedInputs())
        inputs.push_back(std::move(generated));
    return inputs;
}

bool AllHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
}

// One to three edits of text, drawn from seed: characters replaced, dropped or put in, a cut, a
// line said twice, or a digit of a record changed with its checksum made right again, which lets
// the change reach the image instead of stopping at the checksum.
std::string Mutate(std::string text, unsigned seed)
{
    static constexpr char kCharacters[] = "0123456789ABCDEFabcdefGz: \r\n\x00\xFF\x7F";
    static constexpr std::string_view alphabet(kCharacters, sizeof kCharacters - 1);
    std::mt19937 random(seed);
    auto at = [&](std::size_t size) { return size == 0 ? 0 : random() % size; };
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
        const char ch = alphabet[random() % alphabet.size()];
        switch (random() % 6) {
        case 0:
            if (!text.empty())
                text[at(text.size())] = ch;
            break;
        case 1:
            if (!text.empty())
                text.erase(at(text.size()), 1);
            break;
        case 2:
            text.insert(at(text.size() + 1), 1, ch);
            break;
        case 3:
            text.resize(at(text.size() + 1));
            break;
        case 4: {
            const std::size_t start = text.rfind('\n', at(text.size()));
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            const std::size_t end = text.find('\n', from);
            if (end != std::string::npos)
                text.insert(from, text.substr(from, end + 1 - from));
            break;
        }
        default: {
            const std::size_t colon = text.rfind(':', at(text.size()));
            if (colon == std::string::npos)
                break;
            const std::size_t end = text.find('\r', colon);
            if (end == std::string::npos || end - colon < 11 || (end - colon) % 2 == 0)
                break;
            std::string body = text.substr(colon, end - colon - 2);
            if (!AllHex(std::string_view(body).substr(1)))
                break;
            body[1 + at(body.size() - 1)] = "0123456789ABCDEF"[random() % 16];
            const std::string line = Checksummed(body);
            text.replace(colon, end + 2 - colon, line);
            break;
        }
        }
    }
    return text;
}

std::vector<Input> AllInputs()
{
    const std::vector<Input> bases = BaseInputs();
    std::vector<Input> inputs = bases;
    constexpr unsigned kMutations = 600;
    for (unsigned seed = 1; seed <= kMutations; ++seed) {
        const Input& base = bases[seed % bases.size()];
        inputs.push_back({base.name + ", mutation " + std::to_string(seed), Mutate(base.text, seed)});
    }
    return inputs;
}

TEST(ReaderDifferential, SameEventsAsTheReferenceReader)
{
    for (const Input& input : AllInputs()) {
        SCOPED_TRACE(input.name);
        TextSource referenceSource(input.text);
        EventSink reference;
        std::uint32_t referenceRecord = 0;
        const HexOutcome referenceOutcome = ReferenceReadHex(referenceSource, reference, referenceRecord);

        TextSource source(input.text);
        EventSink sink;
        std::uint32_t record = 0;
        const HexOutcome outcome = ReadHex(source, sink, record);

        EXPECT_EQ(outcome, referenceOutcome);
        EXPECT_EQ(record, referenceRecord);
        EXPECT_TRUE(sink.events == reference.events)
            << sink.events.size() << " events against the reference's " << reference.events.size();
    }
}

TEST(ReaderDifferential, ConvertLeavesWhatTheReferenceConversionLeft)
{
    ScratchDir dir;
    RecordingPrompts prompts;
    AfxPrompts* previous = AfxSetPrompts(&prompts);
    const std::string hex = dir / "fw.hex";
    const std::string bin = dir / "fw.bin";
    std::size_t images = 0;
    for (const Input& input : AllInputs()) {
        SCOPED_TRACE(input.name);
        WriteWholeFile(hex, input.text);
        const ConversionResult expected = ReferenceConvert(hex, dir / "reference.img");

        fs::remove(bin);
        prompts.messages.clear();
        prompts.types.clear();
        ::Convert(CString(hex));
        EXPECT_EQ(prompts.messages, expected.messages);
        EXPECT_TRUE(std::all_of(prompts.types.begin(), prompts.types.end(), [](UINT t) { return t == MB_OK; }));
        ASSERT_EQ(converter.m_bImageWritten == TRUE, expected.image.has_value());
        if (expected.image) {
            ++images;
            const std::string image = ReadWholeFile(bin);
            ASSERT_EQ(image.size(), expected.image->size());
            EXPECT_TRUE(image == *expected.image);
        } else {
            EXPECT_FALSE(fs::exists(bin));
        }
    }
    AfxSetPrompts(previous);
    // The mutations are of use only if many of them still make images; a change in them that
    // made every input fail early would leave the bytes unchecked.
    EXPECT_GT(images, 100u);
}

}  // namespace
