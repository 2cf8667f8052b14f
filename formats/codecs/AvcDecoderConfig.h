#ifndef VIMETRA_FORMATS_CODECS_AVCDECODERCONFIG_H
#define VIMETRA_FORMATS_CODECS_AVCDECODERCONFIG_H

#include <cstddef>
#include <cstdint>

#include "formats/codecs/H264Sps.h"

// The AVCDecoderConfigurationRecord of H.264 (ISO/IEC 14496-15 5.2.4.1), as
// FLV's AVC sequence header and ISO files' avcC box carry it: profile,
// level, NAL length size and the first sequence parameter set.
struct AvcDecoderConfig
{
    uint8_t profile = 0;
    uint8_t level = 0;
    uint8_t lengthSize = 0;  // bytes of each NAL unit's length, 1, 2 or 4
    bool hasSps = false;
    H264Sps sps;             // the first set, when it reads

    // False when the record is cut before its first set or is no version 1.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
