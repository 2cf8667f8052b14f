#ifndef VIMETRA_FORMATS_MPEGPS_PSPACKHEADER_H
#define VIMETRA_FORMATS_MPEGPS_PSPACKHEADER_H

#include <cstddef>
#include <cstdint>

// The pack header of an MPEG program stream (0x000001BA), MPEG-1 (12 bytes,
// '0010' behind the start code) or MPEG-2 (14 bytes and up to 7 stuffing
// bytes, '01' behind the start code): the system clock reference and the
// multiplex rate.
class PsPackHeader
{
public:
    // False when the bytes are no pack header or are cut within it.
    bool Parse(const unsigned char* bytes, size_t size);
    // Whether the 5 bytes behind a start code 0x000001BA open a pack of
    // either kind.
    static bool IsPack(const unsigned char* bytes, size_t size);

    bool mpeg2 = false;
    uint64_t scr = 0;      // the 33-bit 90 kHz base
    uint32_t muxRate = 0;  // units of 50 bytes/s
    size_t length = 0;     // bytes, stuffing included
};

#endif
