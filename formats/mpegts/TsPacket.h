#ifndef VIMETRA_FORMATS_MPEGTS_TSPACKET_H
#define VIMETRA_FORMATS_MPEGTS_TSPACKET_H

#include <cstddef>
#include <cstdint>

// The 4-byte header of a 188-byte transport stream packet (sync byte 0x47,
// PID, payload unit start, adaptation field control) and what its
// adaptation field holds of interest: the program clock reference.
class TsPacket
{
public:
    static constexpr size_t kSize = 188;

    // bytes hold kSize bytes. False without the sync byte, with the error
    // indicator set or an adaptation field longer than the packet.
    bool Parse(const unsigned char* bytes);

    uint16_t pid = 0;
    bool unitStart = false;      // a PES packet or section starts in the payload
    bool hasPcr = false;
    uint64_t pcr = 0;            // the 33-bit 90 kHz base
    size_t payloadOffset = 0;
    size_t payloadSize = 0;      // 0 without a payload
};

#endif
