// What the firmware writer sends of a COD image: its first 256 bytes as the header, and a buffer
// of 32768 bytes that starts as random filler and takes the file's bytes after the header.
#pragma once

#include "WriteCommand.h"

#include "platform/afx/File.h"

#include <array>
#include <vector>

struct FirmwareImage {
    std::array<BYTE, kHeaderSize> header{};  // bytes a short file does not supply stay 0x00
    std::vector<BYTE> buffer;                // kImageBufferSize bytes; the first 240 blocks are sent

    std::span<const BYTE, kBlockCount * kBlockSize> Blocks() const
    {
        return std::span<const BYTE, kImageBufferSize>(buffer.data(), kImageBufferSize)
            .first<kBlockCount * kBlockSize>();
    }
};

// Whether file can hold a firmware image at all: its key and at least one byte of data. Anything
// shorter would go into the device as zeros and filler, and be reported as written.
bool HoldsFirmwareImage(const CFile& file);

// Fills the buffer with filler from the runtime's sequence, then reads the header and up to
// 32768 bytes after it from file.
FirmwareImage LoadFirmwareImage(CFile& file);
