#ifndef VIMETRA_FORMATS_FLAC_FLACSTREAMINFOBLOCK_H
#define VIMETRA_FORMATS_FLAC_FLACSTREAMINFOBLOCK_H

#include <cstddef>
#include <cstdint>

// The body of FLAC's STREAMINFO metadata block, 34 bytes, as native FLAC,
// FLAC in Ogg and the MP4 "dfLa" box all store it. Big-endian bit fields:
//   offset  0   2  minimum block size (samples)
//           2   2  maximum block size
//           4   3  minimum frame size (bytes)
//           7   3  maximum frame size
//          10  20 bits sample rate (Hz), 3 bits channels - 1, 5 bits bits
//                  per sample - 1, 36 bits total samples (per channel)
//          18  16  MD5 of the decoded audio
struct FlacStreamInfoBlock
{
    static const size_t kSize = 34;
    // The fields read here all lie in the first 18 bytes.
    static const size_t kFieldsSize = 18;

    uint32_t sampleRate = 0;     // Hz; 0 is invalid in a stream
    uint32_t channels = 0;       // 1 to 8
    uint32_t bitsPerSample = 0;  // 4 to 32
    uint64_t totalSamples = 0;   // 0 when the encoder did not know

    // Reads the fields from the first kFieldsSize of size bytes; false, the
    // fields untouched, when there are fewer.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
