#ifndef VIMETRA_FORMATS_FLAC_FLACFRAMEHEADER_H
#define VIMETRA_FORMATS_FLAC_FLACFRAMEHEADER_H

#include <cstddef>
#include <cstdint>

// The header of a FLAC audio frame, which a stream without its metadata
// blocks (a capture that starts at a frame) has to be read from:
//   14 bits sync 0b11111111111110, 1 reserved bit (0), 1 bit blocking
//   strategy (0 fixed: the number is a frame number; 1 variable: a sample
//   number); 4 bits block size code, 4 bits sample rate code; 4 bits
//   channel assignment, 3 bits sample size, 1 reserved bit (0); the number
//   in UTF-8-like coding (1 to 7 bytes); the block size (8 or 16 bits) and
//   the sample rate (8 or 16 bits) where the codes say they follow; CRC-8
//   (polynomial 0x07) of all the bytes before it.
// Bytes FF F8 and FF F9 are never an MPEG audio frame (layer 0 is reserved).
struct FlacFrameHeader
{
    bool variableBlocks = false;
    uint64_t number = 0;       // frame number (fixed) or first sample (variable)
    uint32_t blockSize = 0;    // samples per channel in this frame
    uint32_t sampleRate = 0;   // Hz; 0 when the header leaves it to STREAMINFO
    uint32_t channels = 0;
    size_t length = 0;         // bytes of the header, CRC included

    // True when bytes hold a whole frame header with a matching CRC.
    bool Parse(const unsigned char* bytes, size_t size);
    // The samples up to the end of this frame, from the stream's start.
    uint64_t SamplesToEnd() const;
};

#endif
