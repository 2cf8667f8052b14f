#ifndef VIMETRA_FORMATS_AVI_AVIMAINHEADER_H
#define VIMETRA_FORMATS_AVI_AVIMAINHEADER_H

#include <cstddef>
#include <cstdint>

// AVIMAINHEADER, the data of the "avih" chunk at the start of an AVI's
// header list. All fields little-endian. Its declared chunk size is not
// trusted: the 56 bytes are read whatever it says.
struct AviMainHeader
{
    static const size_t kSize = 56;

    uint32_t microSecPerFrame;     // offset 0: frame period, 0 in broken files
    uint32_t maxBytesPerSec;       // offset 4
    uint32_t paddingGranularity;   // offset 8
    uint32_t flags;                // offset 12: AVIF_HASINDEX and the like
    uint32_t totalFrames;          // offset 16: frames of the first RIFF only
    uint32_t initialFrames;        // offset 20
    uint32_t streams;              // offset 24: number of "strl" lists
    uint32_t suggestedBufferSize;  // offset 28
    uint32_t width;                // offset 32: pixels
    uint32_t height;               // offset 36: pixels
                                   // offsets 40 to 55: reserved

    // Fills the fields from byteCount bytes; bytes past byteCount read as
    // zeros. False when the structure is cut short.
    bool Parse(const unsigned char* bytes, size_t byteCount);
};

#endif
