/*
 * Decodes an AVI's main header from a zero-padded copy of the bytes, so a short read still sets
 * every field.
 */
#include "formats/avi/AviMainHeader.h"

#include "formats/io/ByteOrder.h"
#include "formats/io/ZeroPadded.h"

bool AviMainHeader::Parse(const unsigned char* bytes, size_t byteCount)
{
    unsigned char field[kSize];
    ZeroPadded(field, bytes, byteCount);
    microSecPerFrame = ByteOrder::Le32(field + 0);
    maxBytesPerSec = ByteOrder::Le32(field + 4);
    paddingGranularity = ByteOrder::Le32(field + 8);
    flags = ByteOrder::Le32(field + 12);
    totalFrames = ByteOrder::Le32(field + 16);
    initialFrames = ByteOrder::Le32(field + 20);
    streams = ByteOrder::Le32(field + 24);
    suggestedBufferSize = ByteOrder::Le32(field + 28);
    width = ByteOrder::Le32(field + 32);
    height = ByteOrder::Le32(field + 36);
    // CAvi::ReadMainHeader uses the fields even when this is false and keeps the result in
    // headersWhole.
    return byteCount >= kSize;
}
