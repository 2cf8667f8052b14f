#ifndef VIMETRA_FORMATS_CODECS_PESVIDEOFORMAT_H
#define VIMETRA_FORMATS_CODECS_PESVIDEOFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/codecs/StreamCoding.h"

// What the first headers of a video stream carried in PES packets say: the
// MPEG-1/2 sequence header, or the first H.264 or HEVC sequence parameter
// set behind a start code.
struct PesVideoFormat
{
    std::string codec;        // "MPEG-2 (4CC : MPG2)", "H.264/AVC (4CC : avc1)"...
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0.0;   // 0 when the headers state none

    // False when no header is found: the codec text still names what the
    // stream was declared as.
    bool Read(StreamCoding coding, const unsigned char* bytes, size_t size);
};

#endif
