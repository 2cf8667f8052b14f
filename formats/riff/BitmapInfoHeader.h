#ifndef VIMETRA_FORMATS_RIFF_BITMAPINFOHEADER_H
#define VIMETRA_FORMATS_RIFF_BITMAPINFOHEADER_H

#include <cstddef>
#include <cstdint>

// BITMAPINFOHEADER, the video format structure of RIFF files (the "strf"
// chunk of an AVI video stream) and of ASF video stream properties. All
// fields little-endian.
struct BitmapInfoHeader
{
    static const size_t kSize = 40;

    uint32_t size;         // offset 0: biSize, size of the structure
    int32_t width;         // offset 4
    int32_t height;        // offset 8: negative for top-down pictures
    uint16_t planes;       // offset 12
    uint16_t bitCount;     // offset 14: bits per pixel
    char compression[4];   // offset 16: four-character code, 0 for plain RGB
    uint32_t imageSize;    // offset 20

    // Fills the fields from size bytes; bytes past size read as zeros. False
    // when size does not reach the compression code (20 bytes).
    bool Parse(const unsigned char* bytes, size_t byteCount);
};

#endif
