/*
 * Decodes one packet's header, leaving the payload's position and size for the caller to use.
 */
#include "formats/mpegts/TsPacket.h"

bool TsPacket::Parse(const unsigned char* b)
{
    if (b[0] != 0x47 || (b[1] & 0x80) != 0)
        return false;
    unitStart = (b[1] & 0x40) != 0;
    pid = static_cast<uint16_t>((b[1] & 0x1F) << 8 | b[2]);
    const int control = (b[3] >> 4) & 0x03;
    hasPcr = false;
    size_t at = 4;
    if (control & 0x02)
    {
        // Its length, then flags: 0x10 announces the 6-byte PCR (33-bit
        // base, 6 reserved bits, 9-bit extension).
        const size_t length = b[4];
        at = 5 + length;
        // A length of 183 puts at on 188, the packet's end, and passes with an empty payload; 184
        // fails.
        if (at > kSize)
            return false;
        // Seven bytes are the flags and the PCR.
        if (length >= 7 && (b[5] & 0x10) != 0)
        {
            hasPcr = true;
            pcr = uint64_t(b[6]) << 25 | uint64_t(b[7]) << 17 | uint64_t(b[8]) << 9 | uint64_t(b[9]) << 1 |
                  uint64_t(b[10] >> 7);
        }
    }
    payloadOffset = at;
    payloadSize = (control & 0x01) ? kSize - at : 0;
    return true;
}
