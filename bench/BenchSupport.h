// What the benchmarks share: full Intel HEX images, timing, files and a folder to work in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One Intel HEX record with its checksum and CR LF.
void HexRecord(std::string& out, unsigned count, unsigned address, unsigned type, const unsigned char* data);

// size pseudo-random bytes drawn from seed.
std::vector<unsigned char> RandomImage(std::size_t size, std::uint32_t seed);

// The HEX text of a whole image (a multiple of 64 KiB) under type-02 segments 0000, 1000, ...,
// in 16-byte records.
std::string FullHex(const std::vector<unsigned char>& image);

// Milliseconds of repeats timed runs, sorted (the median is in the middle).
std::vector<double> TimedRuns(int repeats, const std::function<void()>& run);

std::string ReadAll(const std::string& path);

// The folder named by argv[2] (created), or a fresh one under /tmp named after name; empty when
// none could be made.
std::filesystem::path BenchFolder(int argc, char** argv, const std::string& name);
