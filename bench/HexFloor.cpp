/*
 * Turns an Intel HEX file into a flat binary image with as little work as possible.
 * ConvertAtTheFloor reads the text in blocks and decodes each record through a digit table into a
 * vector that starts as 128 KiB of 0xFF and grows with 0x00 when a record lands past its end.
 * WriteDurably then writes that vector to a temporary file, fsyncs it and renames it over the
 * target.
 */
#include "HexFloor.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Characters other than 0-9, A-F and a-f map to 0.
constexpr std::array<std::uint8_t, 256> kDigits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int ch = 0; ch < 256; ++ch)
        table[static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(ch >= '0' && ch <= '9'   ? ch - '0'
                                                                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                                                                 : 0);
    return table;
}();

// The high digit comes first: "A5" gives 10 << 4 | 5 = 165.
unsigned Byte(const char* at)
{
    return static_cast<unsigned>(kDigits[static_cast<unsigned char>(at[0])] << 4 |
                                 kDigits[static_cast<unsigned char>(at[1])]);
}

bool WriteDurably(const std::string& path, const std::vector<std::uint8_t>& image)
{
    const std::string temporary = path + ".floor-tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so the loop continues until everything is out,
    // stopping on an error or a zero return.
    while (done < image.size()) {
        const ssize_t put = ::write(fd, image.data() + done, image.size() - done);
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    const bool ok = done == image.size() && ::fsync(fd) == 0;
    // close runs before the other checks, so the descriptor is released even after a failed write;
    // rename happens only if everything before it succeeded.
    return ::close(fd) == 0 && ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

bool ConvertAtTheFloor(const std::string& hexPath, const std::string& binPath)
{
    const int fd = ::open(hexPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> image;
    image.reserve(0x1000000 + 0x100);
    // Addresses that no record covers stay 0xFF up to 128 KiB; growth past that fills with 0x00.
    image.assign(131072, 0xFF);
    // The text in blocks that stay in the cache; the unread end of one block moves to the front of
    // the buffer before the next is read behind it, so that a record is always whole in memory.
    constexpr std::size_t kBlock = 256 * 1024;
    // Colon, count, address, type and checksum take 11 characters, 255 data bytes take 510, and CR
    // LF takes 2, for 523 in all.
    constexpr std::ptrdiff_t kLongestRecord = 11 + 2 * 255 + 2;
    std::vector<char> buffer(kBlock + kLongestRecord);
    std::size_t held = 0;
    bool ended = false;
    std::size_t upper = 0;
    for (;;) {
        ssize_t got = 0;
        if (!ended) {
            got = ::read(fd, buffer.data() + held, kBlock);
            if (got < 0) {
                ::close(fd);
                return false;
            }
            ended = got == 0;
        }
        const char* at = buffer.data();
        const char* const end = buffer.data() + held + static_cast<std::size_t>(got);
        bool last = false;
        // Until end of file, a record is parsed only when the longest possible one fits, so a
        // record cut by the block edge waits for the next read.
        while (end - at >= (ended ? 11 : kLongestRecord)) {
            const unsigned count = Byte(at + 1);
            // For example, a type-04 value of 0x0001 sets upper to 0x10000, and an address field
            // of 0x0020 then lands at 0x10020.
            const std::size_t address = upper + (Byte(at + 3) << 8 | Byte(at + 5));
            const unsigned type = Byte(at + 7);
            // Any record with count 0 ends the parse, whatever its type.
            if (count == 0) {
                last = true;
                break;
            }
            if (type == 2) {
                upper = std::size_t{Byte(at + 9) << 8 | Byte(at + 11)} << 4;
            } else if (type == 4) {
                upper = std::size_t{Byte(at + 9) << 8 | Byte(at + 11)} << 16;
            } else {
                if (address + count > image.size())
                    image.resize(address + count, 0x00);
                for (unsigned i = 0; i < count; ++i)
                    image[address + i] = static_cast<std::uint8_t>(Byte(at + 9 + 2 * i));
            }
            at += 11 + 2 * count;
            while (at < end && (*at == '\r' || *at == '\n'))
                ++at;
        }
        if (last || ended)
            break;
        // The tail is at most one record long, so kBlock more bytes still fit behind it.
        held = static_cast<std::size_t>(end - at);
        std::memmove(buffer.data(), at, held);
    }
    ::close(fd);
    return WriteDurably(binPath, image);
}
