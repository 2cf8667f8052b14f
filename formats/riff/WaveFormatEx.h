#ifndef VIMETRA_FORMATS_RIFF_WAVEFORMATEX_H
#define VIMETRA_FORMATS_RIFF_WAVEFORMATEX_H

#include <cstddef>
#include <cstdint>

// WAVEFORMATEX, the audio format structure of RIFF files (the "strf" chunk
// of an AVI audio stream, the "fmt " chunk of a WAVE file) and of ASF audio
// stream properties. All fields little-endian (big-endian in RIFX).
struct WaveFormatEx
{
    static const size_t kSize = 18;            // with cbSize; WAVEFORMAT is 14, PCMWAVEFORMAT 16
    static const size_t kExtensibleSize = 40;  // WAVEFORMATEXTENSIBLE
    static const uint16_t kExtensibleTag = 0xFFFE;

    uint16_t formatTag;       // offset 0: codec tag (see AudioCodecTable)
    uint16_t channels;        // offset 2
    uint32_t samplesPerSec;   // offset 4: Hz
    uint32_t avgBytesPerSec;  // offset 8
    uint16_t blockAlign;      // offset 12
    uint16_t bitsPerSample;   // offset 14: 0 where the structure is cut there
    uint16_t extraSize;       // offset 16 (cbSize): bytes that follow
    // WAVE_FORMAT_EXTENSIBLE only: the first two bytes of the sub-format GUID
    // (offset 24), which hold the codec tag for the registered formats; 0
    // when the structure is not extensible or too short to say.
    uint16_t subFormatTag;

    // Fills the fields from size bytes; bytes past size read as zeros. False
    // when size is below the 14 bytes of WAVEFORMAT. bigEndian: every field
    // big-endian, as in a RIFX file.
    bool Parse(const unsigned char* bytes, size_t size, bool bigEndian = false);
    // The tag that names the codec: the sub-format's for an extensible
    // structure that gives one, formatTag otherwise.
    uint16_t CodecTag() const;
};

#endif
