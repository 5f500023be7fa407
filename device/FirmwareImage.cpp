/*
 * Builds the bytes a firmware write sends from an open COD file.
 */
#include "FirmwareImage.h"

#include "platform/crt/Rand.h"

bool HoldsFirmwareImage(const CFile& file)
{
    return file.GetLength() > kHeaderSize;
}

FirmwareImage LoadFirmwareImage(CFile& file)
{
    FirmwareImage image;
    image.buffer.resize(kImageBufferSize);
    // Filler is drawn before the reads, so bytes past the file's end stay random.
    for (BYTE& b : image.buffer)
        b = static_cast<BYTE>(crt::rand() & 0xFF);
    file.Read(image.header.data(), kHeaderSize);
    file.Read(image.buffer.data(), kImageBufferSize);
    return image;
}
