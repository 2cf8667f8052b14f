#ifndef VIMETRA_FORMATS_AIFF_AIFFCOMMONCHUNK_H
#define VIMETRA_FORMATS_AIFF_AIFFCOMMONCHUNK_H

#include <cstddef>
#include <cstdint>
#include <string>

// The "COMM" chunk of AIFF and AIFF-C, big-endian:
//   0  numChannels      16-bit
//   2  numSampleFrames  32-bit unsigned
//   6  sampleSize       16-bit, bits per sample
//   8  sampleRate       80-bit IEEE 754 extended
//  18  compressionType  four characters (AIFF-C only), then a Pascal name
struct AiffCommonChunk
{
    static const size_t kSize = 18;
    static const size_t kCompressedSize = 22;

    uint16_t channels = 0;
    uint32_t sampleFrames = 0;
    uint16_t sampleSize = 0;
    double sampleRate = 0.0;  // Hz; 0 when the stored number is not a usable rate
    char compressionType[5] = {'N', 'O', 'N', 'E', '\0'};

    // Fills the fields from size bytes; compressed says whether the file is
    // AIFF-C, whose chunk holds the compression type. False when the bytes
    // are too few.
    bool Parse(const unsigned char* bytes, size_t size, bool compressed);

    // The 80-bit extended number as a double: sign, 15-bit exponent biased
    // by 16383, 64-bit mantissa with an explicit integer bit. Infinities,
    // NaNs and magnitudes beyond a double give 0 or infinity, never
    // undefined behaviour.
    static double Extended(const unsigned char bytes[10]);

    // Uncompressed samples (NONE, twos, sowt, raw, in24, in32, fl32, fl64 ...):
    // the bitrate is rate x channels x sample size.
    bool IsUncompressed() const;
    // What one unit of sampleFrames stands for: 1 for uncompressed data,
    // A-law and mu-law, 64 for IMA ADPCM packets ...; 0 when the coding is
    // unknown or its packets vary, and the duration cannot be told.
    uint32_t FramesPerPacket() const;
    // The codec text: "name (0xTAG)" with the WAVE format tag of the same
    // coding where one exists, else the name alone.
    std::string CodecText() const;
};

#endif
