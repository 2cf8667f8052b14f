#ifndef VIMETRA_FORMATS_FLV_FLVHEADER_H
#define VIMETRA_FORMATS_FLV_FLVHEADER_H

#include <cstddef>
#include <cstdint>

// The header of an FLV file: "FLV", version 1, flags (audio 0x04, video
// 0x01), and the offset of the body, 9 for version 1. The body starts with
// PreviousTagSize0 (0), then the tags, each followed by its size.
struct FlvHeader
{
    static const size_t kSize = 9;

    uint8_t version = 0;
    bool hasAudio = false;  // what the writer announced; the tags decide
    bool hasVideo = false;
    uint32_t dataOffset = 0;

    // False without the signature, for another version or a body offset
    // inside the header.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
