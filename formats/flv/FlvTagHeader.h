#ifndef VIMETRA_FORMATS_FLV_FLVTAGHEADER_H
#define VIMETRA_FORMATS_FLV_FLVTAGHEADER_H

#include <cstddef>
#include <cstdint>

// The 11 bytes that open each FLV tag: type (8 audio, 9 video, 18 script
// data; 0x20 marks filtered, encrypted data), the data size, the timestamp
// in milliseconds (24 bits and 8 more above them) and the stream ID (0).
struct FlvTagHeader
{
    static const size_t kSize = 11;
    enum Type
    {
        Audio = 8,
        Video = 9,
        Script = 18
    };

    uint8_t type = 0;
    bool filtered = false;
    uint32_t dataSize = 0;
    uint32_t timestamp = 0;  // ms

    // False for another type or reserved bits set.
    bool Parse(const unsigned char* bytes, size_t size);
    // The tag with its header, as the PreviousTagSize behind it counts it.
    uint64_t TagSize() const { return uint64_t(kSize) + dataSize; }
};

#endif
