#include "formats/tags/Id3v2Tag.h"

#include <cstring>

#include "formats/io/ByteSource.h"

uint64_t Id3v2Tag::Length(const unsigned char h[kHeaderSize])
{
    // Version 2 to 4 with revision below 0xFF, size bytes below 0x80.
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return 0;
    const uint64_t body = static_cast<uint64_t>(h[6]) << 21 | static_cast<uint64_t>(h[7]) << 14 |
                          static_cast<uint64_t>(h[8]) << 7 | h[9];
    const uint64_t footer = (h[5] & 0x10) != 0 ? kHeaderSize : 0;
    return kHeaderSize + body + footer;
}

uint64_t Id3v2Tag::SkipAll(ByteSource& source)
{
    const uint64_t length = source.Size();
    uint64_t position = 0;
    // Each tag is at least 10 bytes long, so the loop ends within the file.
    while (position + kHeaderSize <= length)
    {
        unsigned char header[kHeaderSize];
        if (source.ReadAt(position, header, sizeof header) != sizeof header)
            break;
        const uint64_t tag = Length(header);
        if (tag == 0)
            break;
        if (tag > length - position)
            return length;
        position += tag;
    }
    return position;
}
