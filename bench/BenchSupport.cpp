/*
 * Builds the benchmarks' inputs and reports their timings. RandomImage makes repeatable bytes, and
 * FullHex, UpperHex and BenchHex turn them into HEX text through the tests' record writers.
 * TimedRuns and TimeOnce measure calls, PrintRow and PrintRatio print the lines bench/run.sh
 * reads, and BenchFolder gives the place to write files.
 */
#include "BenchSupport.h"

#include "tests/support/HexText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::vector<unsigned char> RandomImage(std::size_t size, std::uint32_t seed)
{
    std::vector<unsigned char> image(size);
    std::uint32_t state = seed;
    for (unsigned char& byte : image) {
        // A linear congruential step: the same seed always gives the same image, so runs compare
        // like with like. The byte is taken from bits 16 to 23, which vary more than the low bits.
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return image;
}

namespace {

// The image in 16-byte records, each 64 KiB under the address record addressFor(segment) gives.
template <class AddressRecord>
std::string RecordsOf(const std::vector<unsigned char>& image, AddressRecord addressFor)
{
    std::string text;
    // Only whole 64 KiB segments are written, so the size must be a multiple of 0x10000; 100000
    // bytes would give just one segment.
    for (std::size_t segment = 0; segment < image.size() / 0x10000; ++segment) {
        text += addressFor(static_cast<unsigned>(segment));
        for (unsigned address = 0; address < 0x10000; address += 16) {
            const auto* at = image.data() + segment * 0x10000 + address;
            text += HexRecord(0, address, std::vector<std::uint8_t>(at, at + 16));
        }
    }
    // The type-1 end-of-file record closes the text.
    return text + HexRecord(1, 0, {});
}

}  // namespace

std::string FullHex(const std::vector<unsigned char>& image)
{
    // Shifting by 12 turns a 64 KiB index into a paragraph value: segment 1 becomes 0x1000, and
    // 0x1000 * 16 = 0x10000.
    return RecordsOf(image, [](unsigned segment) { return HexSegment(segment << 12); });
}

std::string UpperHex(const std::vector<unsigned char>& image)
{
    return RecordsOf(image, [](unsigned segment) { return HexUpper(segment); });
}

std::string BenchHex(const std::vector<unsigned char>& image)
{
    // Type-02 segments reach only about one megabyte. Exactly 1 MiB still fits, with its last
    // segment at 0xF000, and anything larger takes type-04 upper addresses.
    return image.size() > 0x100000 ? UpperHex(image) : FullHex(image);
}

double TimeOnce(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void PrintRow(const char* kind, const std::string& tool, const char* size, std::vector<double> ms,
              const std::string& command)
{
    std::sort(ms.begin(), ms.end());
    // After sorting, the middle index gives the median, or the upper middle when the count is
    // even: four runs give ms[2].
    std::printf("row|%s|%s|%s|%.3f|%.3f|%.3f|%s\n", kind, tool.c_str(), size, ms.front(), ms[ms.size() / 2], ms.back(),
                command.c_str());
}

void PrintRatio(const char* size, const std::string& a, const std::vector<double>& aMs, const std::string& b,
                const std::vector<double>& bMs)
{
    std::vector<double> ratios;
    // Rounds beyond the shorter list have no partner and are ignored.
    for (std::size_t round = 0; round < std::min(aMs.size(), bMs.size()); ++round)
        ratios.push_back(aMs[round] / bMs[round]);
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio|%s|%s|%s|%.3f|%.3f|%.3f\n", size, a.c_str(), b.c_str(), ratios.front(),
                ratios[ratios.size() / 2], ratios.back());
}

std::vector<double> TimedRuns(int repeats, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path BenchFolder(int argc, char** argv, const std::string& name)
{
    if (argc > 2) {
        std::filesystem::create_directories(argv[2]);
        return argv[2];
    }
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it made;
    // data() is writable since C++17.
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}
