#include "formats/ogg/OggPacketCounter.h"

OggPacketCounter::OggPacketCounter() : expectedPage(-1), packetUnderWay(false), pendingBytes(0)
{
}

bool OggPacketCounter::Feed(const ogg_page* page, uint64_t& bytes)
{
    if (ogg_page_version(page) != 0)
        return false;

    const long pageNo = ogg_page_pageno(page);
    if (pageNo != expectedPage)
    {
        // Pages were lost: the packet under way can never be completed.
        packetUnderWay = false;
        pendingBytes = 0;
    }

    // Byte 26 of the page header is the segment count, the lacing values
    // follow from byte 27.
    const unsigned char* header = page->header;
    const int segments = header[26];
    int segment = 0;
    if (ogg_page_continued(page) && !packetUnderWay)
    {
        // The head of this packet is not ours: skip up to its end.
        while (segment < segments)
        {
            if (header[27 + segment++] < 255)
                break;
        }
    }
    for (; segment < segments; ++segment)
    {
        const unsigned value = header[27 + segment];
        pendingBytes += value;
        if (value < 255)
        {
            bytes += pendingBytes;
            pendingBytes = 0;
            packetUnderWay = false;
        }
        else
        {
            packetUnderWay = true;
        }
    }
    expectedPage = pageNo + 1;
    return true;
}
