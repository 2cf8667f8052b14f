#ifndef VIMETRA_FORMATS_CODECS_PESAUDIOFORMAT_H
#define VIMETRA_FORMATS_CODECS_PESAUDIOFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/codecs/StreamCoding.h"

// What the frame headers of an audio stream carried in PES packets say:
// the first frame whose successor follows at its length (or that fills the
// bytes given) opens the stream; the frames after it, as far as they go
// on, give the average bitrate of the codings whose frames state none.
struct PesAudioFormat
{
    std::string codec;         // "AC3 (0x2000)", "E-AC-3"...
    uint16_t channels = 0;
    uint32_t sampleRate = 0;   // Hz
    double bitrate = 0.0;      // bit/s
    uint32_t samplesPerFrame = 0;

    // False when no frame of that coding is found. Linear PCM has no frame
    // headers: see Pcm.
    bool Read(StreamCoding coding, const unsigned char* bytes, size_t size);
    // DVD linear PCM, whose format its packets state.
    void Pcm(uint16_t channelCount, uint32_t rate, uint32_t bitsPerSample);
};

#endif
