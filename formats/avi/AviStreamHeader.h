#ifndef VIMETRA_FORMATS_AVI_AVISTREAMHEADER_H
#define VIMETRA_FORMATS_AVI_AVISTREAMHEADER_H

#include <cstddef>
#include <cstdint>

// AVISTREAMHEADER, the data of the "strh" chunk that opens each stream list
// ("LIST" "strl"). All numbers little-endian. The stream's own format
// follows in a "strf" chunk: a BITMAPINFOHEADER for video, a WAVEFORMATEX
// for audio.
struct AviStreamHeader
{
    static const size_t kSize = 56;

    char type[4];                  // offset 0: fccType, "vids", "auds", "txts", "mids"
    char handler[4];               // offset 4: fccHandler, the codec the writer chose
    uint32_t flags;                // offset 8
    uint16_t priority;             // offset 12
    uint16_t language;             // offset 14
    uint32_t initialFrames;        // offset 16
    uint32_t scale;                // offset 20: time unit is scale / rate seconds
    uint32_t rate;                 // offset 24
    uint32_t start;                // offset 28: in time units
    uint32_t length;               // offset 32: in time units (frames, audio blocks)
    uint32_t suggestedBufferSize;  // offset 36
    uint32_t quality;              // offset 40
    uint32_t sampleSize;           // offset 44: 0 when samples vary in size
                                   // offsets 48 to 55: rcFrame, four 16-bit numbers

    // Fills the fields from byteCount bytes; bytes past byteCount read as
    // zeros. False when the structure is cut short.
    bool Parse(const unsigned char* bytes, size_t byteCount);

    bool IsVideo() const;
    bool IsAudio() const;
    // length × scale / rate seconds, to the nearest second (halves up); 0
    // when the rate is 0 or the result does not fit 32 bits.
    uint32_t Seconds() const;
};

#endif
