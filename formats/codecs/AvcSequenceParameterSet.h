#ifndef VIMETRA_FORMATS_CODECS_AVCSEQUENCEPARAMETERSET_H
#define VIMETRA_FORMATS_CODECS_AVCSEQUENCEPARAMETERSET_H

#include <cstddef>
#include <cstdint>

// An H.264 sequence parameter set (ITU-T H.264 7.3.2.1.1), read as far as
// the picture size: the coded size in macroblocks less the cropping.
struct AvcSequenceParameterSet
{
    uint8_t profile = 0;  // profile_idc: 66 Baseline, 77 Main, 100 High...
    uint8_t level = 0;    // level_idc: 30 for 3.0
    uint32_t width = 0;   // pixels, cropped
    uint32_t height = 0;

    // bytes: the NAL unit, its one-byte header (type 7) first, with its
    // emulation prevention bytes. False for another NAL type, a cut or
    // absurd set.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
