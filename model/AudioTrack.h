#ifndef VIMETRA_MODEL_AUDIOTRACK_H
#define VIMETRA_MODEL_AUDIOTRACK_H

#include <cstdint>

// One audio stream of an analysed file. Plain data: a zeroed entry is an
// empty codec text and all numbers 0.
struct AudioTrack
{
    char codec[70];       // ISO 8859-1, NUL-terminated
    uint16_t channels;
    uint32_t bitrate;     // kbit/s (1 kbit = 1000 bits)
    uint32_t sampleRate;  // Hz
    uint32_t duration;    // whole seconds
};

#endif
