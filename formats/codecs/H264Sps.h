#ifndef VIMETRA_FORMATS_CODECS_H264SPS_H
#define VIMETRA_FORMATS_CODECS_H264SPS_H

#include <cstddef>
#include <cstdint>

// An H.264 sequence parameter set (NAL unit type 7): the picture size less
// the cropping window, and the frame rate of the VUI timing information.
class H264Sps
{
public:
    // nal starts at the NAL header byte; size bounds every read. False when
    // the bytes are no SPS, are cut before the fields read here, or give a
    // size of 0 or one that the cropping leaves empty.
    bool Parse(const unsigned char* nal, size_t size);
    // Frames per second from the VUI (time_scale / 2 num_units_in_tick);
    // 0 when the VUI gives no timing.
    double FrameRate() const;

    uint32_t profile = 0;
    uint32_t level = 0;
    uint32_t chromaFormat = 1;  // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
    uint32_t width = 0;         // displayed, after cropping
    uint32_t height = 0;
    bool frameMbsOnly = true;   // false: coded as fields or field pairs
    uint32_t numUnitsInTick = 0;
    uint32_t timeScale = 0;
};

#endif
