#ifndef VIMETRA_FORMATS_CODECS_AC3HEADER_H
#define VIMETRA_FORMATS_CODECS_AC3HEADER_H

#include <cstddef>
#include <cstdint>

// The start of one AC-3 or E-AC-3 sync frame (ATSC A/52): the sync word
// 0x0B77, then for AC-3 the syncinfo (CRC, fscod, frmsizecod) and the first
// fields of the bit stream information; for E-AC-3 (bsid 16, 11 to 16
// allowed) the stream type, substream, frame size, rate and block count.
// bsid tells the two apart: it sits in the same bits of both.
struct Ac3Header
{
    static const size_t kSize = 8;  // bytes Parse needs

    bool enhanced = false;    // E-AC-3
    uint8_t bsid = 0;         // 0 to 8 AC-3 (9, 10 at half and quarter rate), 11 to 16 E-AC-3
    uint8_t fscod = 0;        // 0 48 kHz, 1 44.1 kHz, 2 32 kHz; E-AC-3: 3 means fscod2
    uint8_t frmsizecod = 0;   // AC-3: bitrate index (half of it) and 44.1 kHz padding (low bit)
    uint8_t acmod = 0;        // audio coding mode: 0 is 1+1 (dual mono), 1 is 1/0, 2 is 2/0... 7 is 3/2
    bool lfeon = false;       // a low frequency effects channel
    uint8_t strmtyp = 0;      // E-AC-3: 0 independent, 1 dependent, 2 AC-3 converted
    uint8_t substreamid = 0;  // E-AC-3
    uint16_t frmsiz = 0;      // E-AC-3: the frame's 16-bit words less one
    uint8_t fscod2 = 0;       // E-AC-3 with fscod 3: 0 24 kHz, 1 22.05 kHz, 2 16 kHz
    uint8_t numblkscod = 3;   // E-AC-3: 1, 2, 3 or 6 blocks of 256 samples (3 is 6)

    uint32_t frameSize = 0;   // bytes
    uint32_t sampleRate = 0;  // Hz
    uint32_t bitrate = 0;     // kbit/s: AC-3's nominal rate; E-AC-3's from the frame size, rounded

    // False without the sync word, with a reserved rate, frame size code
    // or bsid above 16.
    bool Parse(const unsigned char* bytes, size_t size);

    // Full-bandwidth channels (two for 1+1) and the LFE channel.
    uint16_t Channels() const;
    // 1536 for AC-3; 256 per block for E-AC-3.
    uint32_t SamplesPerFrame() const;
    // Whether other belongs to the same stream as this frame: same kind and
    // rate; AC-3 also the same channels and nominal bitrate (E-AC-3
    // substreams each have their own).
    bool SameStream(const Ac3Header& other) const;
};

#endif
