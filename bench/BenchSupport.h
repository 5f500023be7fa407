// What the benchmarks share: full Intel HEX images (in the tests' records), timing, files and a folder to work in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// size pseudo-random bytes drawn from seed.
std::vector<unsigned char> RandomImage(std::size_t size, std::uint32_t seed);

// The HEX text of a whole image (a multiple of 64 KiB) under type-02 segments 0000, 1000, ...,
// in 16-byte records.
std::string FullHex(const std::vector<unsigned char>& image);

// The HEX text of a whole image (a multiple of 64 KiB) under type-04 upper addresses 0000, 0001,
// ..., in 16-byte records, as images past one megabyte are written.
std::string UpperHex(const std::vector<unsigned char>& image);

// The benchmarks' three images: 128 KiB and 1 MiB under type-02 segments, 16 MiB under type 04.
struct BenchSize {
    const char* label;
    std::size_t bytes;
};
inline constexpr BenchSize kBenchSizes[] = {{"128KiB", 131072}, {"1MiB", 1048576}, {"16MiB", 16777216}};

// The HEX text for an image of one of those sizes.
std::string BenchHex(const std::vector<unsigned char>& image);

// Milliseconds of repeats timed runs, sorted (the median is in the middle).
std::vector<double> TimedRuns(int repeats, const std::function<void()>& run);

// Milliseconds that one call of run took.
double TimeOnce(const std::function<void()>& run);

// One measured row for bench/run.sh's table, on stdout:
//   row|<in-process or process>|<tool>|<size>|<min>|<median>|<max>|<command>
// ms need not be sorted.
void PrintRow(const char* kind, const std::string& tool, const char* size, std::vector<double> ms,
              const std::string& command);

// The ratio of two tools timed in the same rounds, taken round by round, for bench/run.sh:
//   ratio|<size>|<tool a>|<tool b>|<min>|<median>|<max>
// aMs and bMs in round order. A pair from one round saw the machine in one state, so their
// ratio holds when the machine's speed drifts between rounds, where a ratio of medians does not.
void PrintRatio(const char* size, const std::string& a, const std::vector<double>& aMs, const std::string& b,
                const std::vector<double>& bMs);

std::string ReadAll(const std::string& path);

// The folder named by argv[2] (created), or a fresh one under /tmp named after name; empty when
// none could be made.
std::filesystem::path BenchFolder(int argc, char** argv, const std::string& name);
