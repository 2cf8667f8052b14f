#ifndef VIMETRA_FORMATS_CODECS_VUIFIELDS_H
#define VIMETRA_FORMATS_CODECS_VUIFIELDS_H

#include <cstdint>

class BitReader;

// The fields that open the video usability information of both H.264 and
// HEVC sequence parameter sets (aspect ratio, overscan, video signal type,
// chroma sample location, all skipped), and the timing information that
// both give later: ticks and the clock they count.
class VuiFields
{
public:
    // Skips the fields up to and including the chroma sample location.
    static void SkipPictureFields(BitReader& bits);
    // The timing flag, then the two 32-bit values when it is set: true with
    // them read, false without timing or when the bytes end first.
    static bool ReadTiming(BitReader& bits, uint32_t& numUnitsInTick, uint32_t& timeScale);
};

#endif
