#include "formats/codecs/AudioFrameBitrate.h"

#include "formats/mpeg/MpegFrameHeader.h"

namespace
{
// By frmsizecod / 2.
const uint16_t kAc3[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
}

uint32_t AudioFrameBitrate::Mpeg(const unsigned char* bytes, size_t size)
{
    MpegFrameHeader header;
    if (size < 4 || !header.Parse(bytes))
        return 0;
    return header.Bitrate();
}

uint32_t AudioFrameBitrate::Ac3(const unsigned char* bytes, size_t size)
{
    // syncword (16), crc1 (16), fscod (2) and frmsizecod (6), bsid (5).
    if (size < 6 || bytes[0] != 0x0B || bytes[1] != 0x77 || (bytes[4] >> 6) == 3 || (bytes[5] >> 3) > 8)
        return 0;
    const unsigned code = (bytes[4] & 0x3F) >> 1;
    return code < 19 ? kAc3[code] : 0;
}
