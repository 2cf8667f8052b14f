/*
 * Decodes the little-endian fields from a zero-padded 40-byte copy, so a short structure needs no
 * check per field. The fields are overwritten even when the result is false.
 */
#include "formats/riff/BitmapInfoHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"
#include "formats/io/ZeroPadded.h"

bool BitmapInfoHeader::Parse(const unsigned char* bytes, size_t byteCount)
{
    unsigned char field[kSize];
    ZeroPadded(field, bytes, byteCount);
    size = ByteOrder::Le32(field + 0);
    width = static_cast<int32_t>(ByteOrder::Le32(field + 4));
    height = static_cast<int32_t>(ByteOrder::Le32(field + 8));
    planes = ByteOrder::Le16(field + 12);
    bitCount = ByteOrder::Le16(field + 14);
    std::memcpy(compression, field + 16, 4);
    imageSize = ByteOrder::Le32(field + 20);
    // With 20 to 23 bytes the result is true although imageSize is incomplete.
    return byteCount >= 20;
}
