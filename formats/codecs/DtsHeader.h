#ifndef VIMETRA_FORMATS_CODECS_DTSHEADER_H
#define VIMETRA_FORMATS_CODECS_DTSHEADER_H

#include <cstddef>
#include <cstdint>

// The frame header of a DTS core frame (ETSI TS 102 114 5.3): the sync
// word 0x7FFE8001 and the fields behind it, in 16-bit words stored
// big-endian or, as some writers do, little-endian (FE 7F 01 80). The
// 14-bit packings of audio CDs are not read.
struct DtsHeader
{
    static const size_t kSize = 12;  // bytes Parse needs

    bool littleEndian = false;
    uint8_t blocks = 0;       // NBLKS + 1: blocks of 32 samples, 6 to 128
    uint32_t frameSize = 0;   // FSIZE + 1, bytes, 96 to 16384
    uint8_t amode = 0;        // channel arrangement; 16 and above are user defined
    uint8_t sfreq = 0;        // core sampling frequency code
    uint8_t rateIndex = 0;    // RATE: 29 open, 30 variable, 31 lossless
    uint8_t lff = 0;          // 1 or 2: an LFE channel
    uint32_t sampleRate = 0;  // Hz

    // False without the sync word, for a frame or block count below the
    // least allowed, an invalid rate code or LFE flag.
    bool Parse(const unsigned char* bytes, size_t size);

    // The arrangement's channels and the LFE channel; 0 for a user-defined
    // arrangement.
    uint16_t Channels() const;
    // The nominal bitrate of the rate code in kbit/s (1411.2 reads 1411); 0
    // for an open, variable or lossless rate.
    uint32_t NominalBitrate() const;
    uint32_t SamplesPerFrame() const { return 32u * blocks; }
    // Whether other is a frame of the same stream: byte order, rate,
    // channels and block count.
    bool SameStream(const DtsHeader& other) const;
};

#endif
