#include "formats/ogg/OggHeaderPacket.h"

bool OggHeaderPacket::Feed(const ogg_page* page)
{
    if (done)
        return true;
    const long pageNo = ogg_page_pageno(page);
    if (expectedPage >= 0 && pageNo != expectedPage)
    {
        // Pages were lost: what follows cannot be told apart.
        done = true;
        return true;
    }
    expectedPage = pageNo + 1;
    // Byte 26 of the page header is the segment count, the lacing values
    // follow from byte 27; the body holds the segments one after another.
    const unsigned char* header = page->header;
    const int segments = header[26];
    size_t at = 0;
    const size_t bodySize = page->body_len > 0 ? static_cast<size_t>(page->body_len) : 0;
    for (int segment = 0; segment < segments && at <= bodySize; ++segment)
    {
        const size_t value = header[27 + segment];
        const size_t present = value < bodySize - at ? value : bodySize - at;
        if (packet == wanted && bytes.size() < kMaxBytes)
            bytes.append(reinterpret_cast<const char*>(page->body + at),
                         present < kMaxBytes - bytes.size() ? present : kMaxBytes - bytes.size());
        at += value;
        if (value < 255)
        {
            if (packet == wanted)
            {
                done = true;
                return true;
            }
            ++packet;
        }
    }
    done = done || bytes.size() >= kMaxBytes;
    return done;
}
