/*
 * Decodes a stream header from a zero-padded copy, tells video from audio by its four-character
 * type and turns its length into seconds. Parse must run first: the other methods read the fields
 * it sets.
 */
#include "formats/avi/AviStreamHeader.h"

#include <cstring>
#include <limits>

#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/io/ZeroPadded.h"

bool AviStreamHeader::Parse(const unsigned char* bytes, size_t byteCount)
{
    unsigned char field[kSize];
    ZeroPadded(field, bytes, byteCount);
    // No terminator is stored, so these codes are compared by count.
    std::memcpy(type, field + 0, 4);
    std::memcpy(handler, field + 4, 4);
    flags = ByteOrder::Le32(field + 8);
    priority = ByteOrder::Le16(field + 12);
    language = ByteOrder::Le16(field + 14);
    initialFrames = ByteOrder::Le32(field + 16);
    scale = ByteOrder::Le32(field + 20);
    rate = ByteOrder::Le32(field + 24);
    start = ByteOrder::Le32(field + 28);
    length = ByteOrder::Le32(field + 32);
    suggestedBufferSize = ByteOrder::Le32(field + 36);
    quality = ByteOrder::Le32(field + 40);
    sampleSize = ByteOrder::Le32(field + 44);
    return byteCount >= kSize;
}

bool AviStreamHeader::IsVideo() const
{
    return std::memcmp(type, "vids", 4) == 0;
}

bool AviStreamHeader::IsAudio() const
{
    return std::memcmp(type, "auds", 4) == 0;
}

// Exact in integers: the product of two 32-bit numbers fits 64 bits, and the
// remainder is below the 32-bit rate, so doubling it cannot overflow.
uint32_t AviStreamHeader::Seconds() const
{
    // Without the cast the product would wrap at 32 bits. Length 300, scale 1001 and rate 30000
    // give 10.01, so 10.
    return Rounding::RoundedRatio(static_cast<uint64_t>(length) * scale, rate);
}
