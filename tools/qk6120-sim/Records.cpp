/*
 * Builds the image a write delivered: header bytes, then received block data.
 */
#include "Records.h"

namespace qk6120 {

Bytes WriteRecord::Image() const
{
    Bytes image = header;
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

}  // namespace qk6120
