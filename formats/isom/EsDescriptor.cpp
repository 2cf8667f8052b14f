#include "formats/isom/EsDescriptor.h"

#include <cstring>

namespace
{
// A descriptor: tag (1 byte), then a size of 1 to 4 bytes, 7 bits each,
// the top bit set on all but the last.
bool ReadDescriptor(const unsigned char* data, size_t size, size_t& offset, uint8_t& tag, size_t& length)
{
    if (offset >= size)
        return false;
    tag = data[offset++];
    length = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (offset >= size)
            return false;
        const unsigned char byte = data[offset++];
        length = length << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    // A length past the data is cut to it: some writers round it up.
    if (length > size - offset)
        length = size - offset;
    return true;
}
}

bool EsDescriptor::Parse(const unsigned char* data, size_t size)
{
    size_t offset = 0;
    uint8_t tag;
    size_t length;
    if (!ReadDescriptor(data, size, offset, tag, length) || tag != 3)
        return false;
    // ES_ID (2), then flags: streamDependence, URL, OCRstream.
    if (length < 3)
        return false;
    const unsigned char flags = data[offset + 2];
    offset += 3;
    if (flags & 0x80)
        offset += 2;
    if (flags & 0x40)
    {
        if (offset >= size)
            return false;
        offset += 1 + data[offset];
    }
    if (flags & 0x20)
        offset += 2;
    if (!ReadDescriptor(data, size, offset, tag, length) || tag != 4 || length < 13)
        return false;
    // objectTypeIndication(1) streamType(1) bufferSizeDB(3) maxBitrate(4) avgBitrate(4)
    const unsigned char* config = data + offset;
    objectType = config[0];
    maxBitrate = static_cast<uint32_t>(config[5]) << 24 | config[6] << 16 | config[7] << 8 | config[8];
    avgBitrate = static_cast<uint32_t>(config[9]) << 24 | config[10] << 16 | config[11] << 8 | config[12];
    const size_t configEnd = offset + length;
    offset += 13;
    specificSize = 0;
    if (offset < configEnd && ReadDescriptor(data, configEnd, offset, tag, length) && tag == 5)
    {
        specificSize = length < sizeof specific ? length : sizeof specific;
        std::memcpy(specific, data + offset, specificSize);
    }
    return true;
}
