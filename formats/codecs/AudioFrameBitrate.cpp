#include "formats/codecs/AudioFrameBitrate.h"

#include <cstring>

#include "formats/codecs/Ac3Header.h"
#include "formats/mpeg/MpegFrameHeader.h"

uint32_t AudioFrameBitrate::Mpeg(const unsigned char* bytes, size_t size)
{
    MpegFrameHeader header;
    if (size < 4 || !header.Parse(bytes))
        return 0;
    return header.Bitrate();
}

uint32_t AudioFrameBitrate::Ac3(const unsigned char* bytes, size_t size)
{
    // syncword (16), crc1 (16), fscod (2) and frmsizecod (6), bsid (5) are
    // all the bitrate needs: what a short block lacks of the rest of the
    // header reads as zeros.
    if (size < 6)
        return 0;
    unsigned char header[Ac3Header::kSize] = {};
    std::memcpy(header, bytes, size < sizeof header ? size : sizeof header);
    Ac3Header frame;
    return frame.Parse(header, sizeof header) && frame.bsid <= 8 ? frame.bitrate : 0;
}
