#ifndef VIMETRA_FORMATS_CODECS_HEVCSPS_H
#define VIMETRA_FORMATS_CODECS_HEVCSPS_H

#include <cstddef>
#include <cstdint>

// An HEVC sequence parameter set (NAL unit type 33): the picture size less
// the conformance window, and the frame rate of the VUI timing information.
class HevcSps
{
public:
    // nal starts at the 2-byte NAL header; size bounds every read. False
    // when the bytes are no SPS, are cut before the picture size, or give a
    // size that the conformance window leaves empty.
    bool Parse(const unsigned char* nal, size_t size);
    // Frames per second from the VUI (time_scale / num_units_in_tick); 0
    // when the VUI gives no timing or the SPS is cut before it.
    double FrameRate() const;

    uint32_t profile = 0;
    uint32_t level = 0;         // 30 times the level number
    uint32_t chromaFormat = 1;  // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
    uint32_t width = 0;         // displayed, after the conformance window
    uint32_t height = 0;
    uint32_t numUnitsInTick = 0;
    uint32_t timeScale = 0;
};

#endif
