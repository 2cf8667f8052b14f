#include "formats/mpegps/PsPackHeader.h"

#include "formats/codecs/PesHeader.h"

bool PsPackHeader::IsPack(const unsigned char* b, size_t size)
{
    return size >= 5 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xBA &&
           ((b[4] & 0xC0) == 0x40 || (b[4] & 0xF0) == 0x20);
}

bool PsPackHeader::Parse(const unsigned char* b, size_t size)
{
    if (!IsPack(b, size))
        return false;
    mpeg2 = (b[4] & 0xC0) == 0x40;
    if (!mpeg2)
    {
        // '0010', then the clock reference laid out as a PES timestamp,
        // then a marker, 22 bits of rate and a marker.
        if (size < 12)
            return false;
        scr = PesHeader::Timestamp(b + 4);
        muxRate = (uint32_t(b[9] & 0x7F) << 15) | uint32_t(b[10]) << 7 | uint32_t(b[11] >> 1);
        length = 12;
        return true;
    }
    // '01' scr[32..30] 1 scr[29..15] 1 scr[14..0] 1, a 9-bit extension and
    // a marker, 22 bits of rate and two markers, 5 reserved bits and the
    // stuffing length.
    if (size < 14)
        return false;
    scr = (uint64_t(b[4] >> 3) & 0x07) << 30 | uint64_t(b[4] & 0x03) << 28 | uint64_t(b[5]) << 20 |
          uint64_t(b[6] >> 3) << 15 | uint64_t(b[6] & 0x03) << 13 | uint64_t(b[7]) << 5 | uint64_t(b[8] >> 3);
    muxRate = uint32_t(b[10]) << 14 | uint32_t(b[11]) << 6 | uint32_t(b[12] >> 2);
    length = 14 + (b[13] & 0x07);
    return length <= size;
}
