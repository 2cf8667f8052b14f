#ifndef VIMETRA_FORMATS_CODECS_AUDIOSTREAMRECORD_H
#define VIMETRA_FORMATS_CODECS_AUDIOSTREAMRECORD_H

#include <cstdint>
#include <string>

class CMediaInfo;

// What a file that holds one audio stream and nothing else shows: the
// lossless and DSD families fill the record the same way from it.
struct AudioStreamRecord
{
    std::string codec;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;     // Hz
    double seconds = 0.0;        // the stream's duration
    double bitsPerSecond = 0.0;  // 0 when unknown

    // bytes spread over seconds, in bit/s; 0 when seconds is not positive.
    static double BitsOver(uint64_t bytes, double seconds);
    // One audio track of these values (whole seconds and kbit/s, halves
    // up), no video, and the type text. Values that no file of fileBytes
    // holds are not known and the record is marked damaged: a rate above
    // what any audio samples at (the duration and bitrate derived from it
    // go with it), a duration longer than the bytes last at the lowest
    // rate (and the bitrate over it), a bitrate above 1 Gbit/s.
    void Fill(CMediaInfo& info, const char* type, uint64_t fileBytes) const;
};

#endif
