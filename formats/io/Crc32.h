#ifndef VIMETRA_FORMATS_IO_CRC32_H
#define VIMETRA_FORMATS_IO_CRC32_H

#include <cstddef>
#include <cstdint>

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320, all ones in
// and out), bit by bit: for the few bytes of a header.
namespace Crc32
{
inline uint32_t Of(const unsigned char* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
}

#endif
