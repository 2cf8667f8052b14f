/*
 * Decodes the fixed little-endian fields of a TTA header, leaving the struct untouched when the
 * bytes are too few or the signature differs.
 */
#include "formats/tta/TtaHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool TtaHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || std::memcmp(bytes, "TTA1", 4) != 0)
        return false;
    format = ByteOrder::Le16(bytes + 4);
    channels = ByteOrder::Le16(bytes + 6);
    bitsPerSample = ByteOrder::Le16(bytes + 8);
    sampleRate = ByteOrder::Le32(bytes + 10);
    samples = ByteOrder::Le32(bytes + 14);
    return true;
}
