#ifndef VIMETRA_FORMATS_FLAC_FLACLASTFRAME_H
#define VIMETRA_FORMATS_FLAC_FLACLASTFRAME_H

#include <cstddef>
#include <cstdint>

// Where the audio frames of a FLAC stream end, in samples, as the last
// frame headers in the stream's last bytes tell it. Bytes FF F8 with a
// matching CRC-8 turn up inside frames now and then (the CRC is 8 bits), so
// a header counts only when the header before it leads to it: with fixed
// blocks the next frame number, with variable blocks the sample number
// behind the earlier frame's samples.
class FlacLastFrame
{
public:
    uint64_t samplesBefore = 0;  // samples (per channel) before the last frame
    uint64_t samplesToEnd = 0;   // those up to its end
    uint32_t blockSize = 0;      // samples of the frame before it
    size_t offset = 0;           // of its header in the bytes

    // Of a stream of channels at sampleRate (Hz, from STREAMINFO). False
    // when no two headers that agree stand in the bytes.
    bool Find(const unsigned char* bytes, size_t size, uint32_t channels, uint32_t sampleRate);
};

#endif
