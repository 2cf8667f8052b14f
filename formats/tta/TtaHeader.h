#ifndef VIMETRA_FORMATS_TTA_TTAHEADER_H
#define VIMETRA_FORMATS_TTA_TTAHEADER_H

#include <cstddef>
#include <cstdint>

// The header of a TTA file, little-endian:
//   0  "TTA1"
//   4  format           16-bit: 1 integer PCM, 2 encrypted
//   6  channels         16-bit
//   8  bits per sample  16-bit
//  10  sample rate      32-bit, Hz
//  14  data length      32-bit, samples per channel
//  18  CRC-32 of the 18 bytes before it
// A seek table of one 32-bit frame size per frame and its CRC follow.
struct TtaHeader
{
    static constexpr size_t kSize = 22;

    uint16_t format = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t sampleRate = 0;
    uint32_t samples = 0;

    // Fills the fields; false when the bytes are too few or not "TTA1".
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
