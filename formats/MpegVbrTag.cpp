#include "formats/MpegVbrTag.h"

#include <cstring>

#include "formats/ByteOrder.h"

bool MpegVbrTag::Parse(const unsigned char* data, size_t size)
{
    *this = MpegVbrTag();
    if (size < 4 || std::memcmp(data, "Xing", 4) != 0)
        return false;
    found = true;
    unsigned char all[kMaxSize];
    std::memset(all, 0, sizeof all);
    std::memcpy(all, data, size < sizeof all ? size : sizeof all);

    // Flags (only the low byte is tested), then each field only when its
    // flag is set: frames (0x01), bytes (0x02), 100-byte table of contents
    // (0x04), quality indicator (0x08).
    size_t at = 4;
    if (at >= size)
        return false;
    const unsigned flags = all[at + 3];
    at += 4;
    if (flags & 0x01)
    {
        if (at >= size)
            return false;
        frames = ByteOrder::Be32(all + at);
        at += 4;
    }
    if (flags & 0x02)
    {
        if (at >= size)
            return false;
        bytes = ByteOrder::Be32(all + at);
        at += 4;
    }
    if (flags & 0x04)
        at += 100;
    if (flags & 0x08)
    {
        if (at >= size)
            return false;
        at += 4;
    }
    length = at;
    return true;
}
