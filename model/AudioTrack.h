#ifndef VIMETRA_MODEL_AUDIOTRACK_H
#define VIMETRA_MODEL_AUDIOTRACK_H

#include <cstdint>
#include <cstring>
#include <string>

// One audio stream of an analysed file. Plain data: a zeroed entry is an
// empty codec text and all numbers 0.
struct AudioTrack
{
    char codec[70];       // ISO 8859-1, NUL-terminated
    uint16_t channels;
    uint32_t bitrate;     // kbit/s (1 kbit = 1000 bits)
    uint32_t sampleRate;  // Hz
    uint32_t duration;    // whole seconds

    // An entry with an empty codec text and all numbers 0. The struct has no
    // constructor of its own so that it stays plain data (the record keeps
    // its entries in memory that it grows with realloc).
    static AudioTrack Zeroed()
    {
        AudioTrack track;
        std::memset(&track, 0, sizeof track);
        return track;
    }

    // Copies the codec text, cut to the field's capacity.
    void SetCodec(const std::string& text)
    {
        std::strncpy(codec, text.c_str(), sizeof codec - 1);
        codec[sizeof codec - 1] = '\0';
    }
};

#endif
