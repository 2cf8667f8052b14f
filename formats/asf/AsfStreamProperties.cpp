/*
 * Reads the fields common to all streams, then hands the type-specific data to the parser for
 * audio or video. The declared size decides whether the lengths are valid, while the bytes at hand
 * limit what is read.
 */
#include "formats/asf/AsfStreamProperties.h"

#include "formats/io/ByteOrder.h"

bool AsfStreamProperties::Parse(const unsigned char* bytes, size_t available, uint64_t declaredSize)
{
    if (declaredSize < kFixedSize || available < kFixedSize)
        return false;
    const AsfGuid type = AsfGuid::Read(bytes);
    const uint32_t typeSpecificSize = ByteOrder::Le32(bytes + 40);
    const uint32_t errorCorrectionSize = ByteOrder::Le32(bytes + 44);
    streamNumber = static_cast<uint8_t>(ByteOrder::Le16(bytes + 48) & 0x7F);
    // Added in 64 bits, as the sum of two 32-bit lengths could wrap.
    if (static_cast<uint64_t>(typeSpecificSize) + errorCorrectionSize > declaredSize - kFixedSize)
        return false;
    // What of the type-specific data the caller read.
    const unsigned char* typeSpecific = bytes + kFixedSize;
    // With 100 bytes available and 60 declared, 46 are held.
    const size_t held = available - kFixedSize < typeSpecificSize ? available - kFixedSize : typeSpecificSize;

    kind = Other;
    if (type == AsfGuid::AudioMedia)
    {
        kind = Audio;
        return wave.Parse(typeSpecific, held);
    }
    if (type == AsfGuid::VideoMedia)
    {
        kind = Video;
        if (held < kVideoPrefixSize)
            return false;
        // The format size follows width, height and the reserved byte: 4 + 4 + 1 = 9.
        const size_t formatSize = ByteOrder::Le16(typeSpecific + 9);
        const size_t room = held - kVideoPrefixSize;
        return bitmap.Parse(typeSpecific + kVideoPrefixSize, formatSize < room ? formatSize : room);
    }
    return true;
}
