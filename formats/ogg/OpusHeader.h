#ifndef VIMETRA_FORMATS_OGG_OPUSHEADER_H
#define VIMETRA_FORMATS_OGG_OPUSHEADER_H

#include <cstddef>
#include <cstdint>

// The identification header of an Ogg Opus stream ("OpusHead", RFC 7845
// section 5.1), read by opusfile's parser. Granule positions of an Opus
// stream count samples at 48 kHz whatever the input rate was, and begin
// with preSkip samples that a decoder drops.
struct OpusHeader
{
    static const uint32_t kGranuleRate = 48000;

    uint16_t channels;         // output channel count, 1 to 255
    uint16_t preSkip;          // samples at 48 kHz to drop at the start
    uint32_t inputSampleRate;  // the encoder's input rate; informative only

    // True when bytes hold an identification header that opusfile accepts.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
