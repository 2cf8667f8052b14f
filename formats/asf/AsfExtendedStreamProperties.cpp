#include "formats/asf/AsfExtendedStreamProperties.h"

#include "formats/asf/AsfGuid.h"
#include "formats/io/ByteOrder.h"

namespace
{
const size_t kObjectHeaderSize = 24;
}

bool AsfExtendedStreamProperties::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kFixedSize)
        return false;
    streamNumber = static_cast<uint8_t>(ByteOrder::Le16(bytes + 48) & 0x7F);
    languageIndex = ByteOrder::Le16(bytes + 50);
    averageTimePerFrame = ByteOrder::Le64(bytes + 52);
    const unsigned names = ByteOrder::Le16(bytes + 60);
    const unsigned extensions = ByteOrder::Le16(bytes + 62);
    embeddedObject = 0;

    // Each step stays within size: the counts are 16-bit and every entry
    // moves the offset forward, so at most 2 × 65535 steps.
    size_t offset = kFixedSize;
    for (unsigned i = 0; i < names; ++i)
    {
        // language index (16-bit), name length in bytes (16-bit), name
        if (size - offset < 4)
            return true;
        const size_t length = ByteOrder::Le16(bytes + offset + 2);
        if (size - offset - 4 < length)
            return true;
        offset += 4 + length;
    }
    for (unsigned i = 0; i < extensions; ++i)
    {
        // system ID (GUID), data size (16-bit), info length (32-bit), info
        if (size - offset < AsfGuid::kSize + 6)
            return true;
        const uint32_t length = ByteOrder::Le32(bytes + offset + AsfGuid::kSize + 2);
        if (size - offset - AsfGuid::kSize - 6 < length)
            return true;
        offset += AsfGuid::kSize + 6 + length;
    }
    if (size - offset >= kObjectHeaderSize)
        embeddedObject = offset;
    return true;
}
