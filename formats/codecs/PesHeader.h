#ifndef VIMETRA_FORMATS_CODECS_PESHEADER_H
#define VIMETRA_FORMATS_CODECS_PESHEADER_H

#include <cstddef>
#include <cstdint>

// The header of an MPEG PES packet (0x000001, stream ID, 16-bit length),
// as program and transport streams carry them: the MPEG-2 header (flags,
// header data length, PTS) and the MPEG-1 one of program streams (stuffing,
// buffer size, PTS/DTS).
class PesHeader
{
public:
    // bytes start at the packet start code; available is how many of them
    // are there (a packet may run past it). False when they are no PES
    // packet or are cut before the end of the header.
    bool Parse(const unsigned char* bytes, size_t available);
    // A 33-bit timestamp in 5 bytes: 4, 15 and 15 bits between marker bits.
    static uint64_t Timestamp(const unsigned char* p);

    uint8_t streamId = 0;
    uint32_t packetLength = 0;  // the 16-bit field: bytes after it; 0 "unbounded" (transport video)
    bool hasPts = false;
    uint64_t pts = 0;           // 90 kHz, 33 bits
    size_t payloadOffset = 0;   // from the start code
    size_t payloadSize = 0;     // of the payload within available
};

#endif
