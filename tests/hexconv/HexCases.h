// The conversion cases that the reader's and the library's tests check outcome by outcome, shared
// with the test that compares the reader with its reference over the same inputs.
#pragma once

#include "hexconv/HexReader.h"
#include "platform/afx/AfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hexcases {

// A message box: its text and its buttons.
struct Box {
    std::string text;
    UINT type;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* os);

// A HEX file, the boxes its conversion shows and the image it leaves.
struct FileCase {
    const char* name;
    std::string text;
    std::vector<Box> boxes;
    std::vector<std::pair<std::size_t, std::string>> patches;  // empty image: none is left
    bool imageLeft;
};

void PrintTo(const FileCase& c, std::ostream* os);
std::vector<FileCase> FileCases();

// A text for the reader alone: where it stops and the image its bytes make.
using Patch = std::pair<std::uint32_t, std::vector<std::uint8_t>>;

struct ReaderCase {
    const char* name;
    std::string text;
    HexOutcome outcome;
    std::uint32_t record;  // where reading stopped
    std::vector<std::uint32_t> misplaced;
    std::vector<Patch> patches;
};

void PrintTo(const ReaderCase& c, std::ostream* os);
std::vector<ReaderCase> ReaderCases();

std::string Repeat(std::string_view piece, int times);

}  // namespace hexcases
