#include "formats/AudioFrameBitrate.h"

namespace
{
// kbit/s by bitrate index 1 to 14, index 0 (free format) and 15 (bad) aside.
const uint16_t kMpeg1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // Layer III
};
const uint16_t kMpeg2[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // Layers II and III
};
// By frmsizecod / 2.
const uint16_t kAc3[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
}

uint32_t AudioFrameBitrate::Mpeg(const unsigned char* bytes, size_t size)
{
    // 11 sync bits, version (2), layer (2), protection (1), bitrate index
    // (4), sampling rate index (2).
    if (size < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (bytes[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (bytes[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int index = bytes[2] >> 4;
    if (version == 1 || layer == 0 || index == 15 || ((bytes[2] >> 2) & 3) == 3)
        return 0;
    if (version == 3)
        return kMpeg1[3 - layer][index];
    return kMpeg2[layer == 3 ? 0 : 1][index];
}

uint32_t AudioFrameBitrate::Ac3(const unsigned char* bytes, size_t size)
{
    // syncword (16), crc1 (16), fscod (2) and frmsizecod (6), bsid (5).
    if (size < 6 || bytes[0] != 0x0B || bytes[1] != 0x77 || (bytes[4] >> 6) == 3 || (bytes[5] >> 3) > 8)
        return 0;
    const unsigned code = (bytes[4] & 0x3F) >> 1;
    return code < 19 ? kAc3[code] : 0;
}
