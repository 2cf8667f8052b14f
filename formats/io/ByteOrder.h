#ifndef VIMETRA_FORMATS_IO_BYTEORDER_H
#define VIMETRA_FORMATS_IO_BYTEORDER_H

#include <cstdint>

// Reading the numbers that file headers store. RIFF (AVI, WAVE), OGM and ASF
// store little-endian numbers; MPEG audio tags, ISO boxes, EBML, FLAC and AIFF
// big-endian ones.
namespace ByteOrder
{
inline uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t Le64(const unsigned char* p)
{
    return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

inline uint16_t Be16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t Be24(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]);
}

inline uint32_t Be32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

inline uint64_t Be64(const unsigned char* p)
{
    return static_cast<uint64_t>(Be32(p)) << 32 | Be32(p + 4);
}
}

#endif
