#ifndef VIMETRA_FORMATS_OGG_OGGSPEEXHEADER_H
#define VIMETRA_FORMATS_OGG_OGGSPEEXHEADER_H

#include <cstddef>
#include <cstdint>

// The first packet of an Ogg Speex stream ("Speex   ", 80 bytes), read by
// libspeex. Granule positions count samples at the header's rate.
struct OggSpeexHeader
{
    uint32_t rate;      // Hz
    uint16_t channels;  // 1 or 2
    int32_t bitrate;    // bit/s; -1 (or any value below 1) when not stated

    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
