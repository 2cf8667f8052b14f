#ifndef VIMETRA_FORMATS_CODECS_MPEGVIDEOSEQUENCE_H
#define VIMETRA_FORMATS_CODECS_MPEGVIDEOSEQUENCE_H

#include <cstddef>
#include <cstdint>

// An MPEG-1 or MPEG-2 video sequence header (start code 0x000001B3) and,
// for MPEG-2, the sequence extension that must follow it (0x000001B5,
// extension ID 1), which widens the size and bitrate fields and scales the
// frame rate.
class MpegVideoSequence
{
public:
    // bytes start at the header's start code. False when they are no
    // sequence header, are cut within it, or give a size of 0 or a
    // reserved frame rate code.
    bool Parse(const unsigned char* bytes, size_t size);
    // The first sequence header within bytes that parses; false if none.
    bool Find(const unsigned char* bytes, size_t size);
    // Frames per second.
    double FrameRate() const;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectCode = 0;     // MPEG-1: pixel aspect; MPEG-2: display aspect (2 is 4:3, 3 is 16:9)
    uint32_t frameRateCode = 0;  // 1 to 8: 23.976, 24, 25, 29.97, 30, 50, 59.94, 60
    uint32_t frameRateN = 0;     // MPEG-2 extension: the rate times (n + 1) / (d + 1)
    uint32_t frameRateD = 0;
    uint64_t bitrate = 0;        // bit/s as stated (units of 400); 0 for MPEG-1's "variable"
    bool mpeg2 = false;
    bool progressive = true;
};

#endif
