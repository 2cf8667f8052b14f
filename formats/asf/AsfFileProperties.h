#ifndef VIMETRA_FORMATS_ASF_ASFFILEPROPERTIES_H
#define VIMETRA_FORMATS_ASF_ASFFILEPROPERTIES_H

#include <cstddef>
#include <cstdint>

// The data of the ASF File Properties object (80 bytes after the object
// header). All fields little-endian.
struct AsfFileProperties
{
    static const size_t kSize = 80;
    static const uint32_t kBroadcastFlag = 0x1;  // live: durations and counts not set

    // offset 0: file ID (GUID); 24: creation date
    uint64_t fileSize;       // offset 16: the whole file, not set in a broadcast
    uint64_t dataPackets;    // offset 32
    uint64_t playDuration;   // offset 40: 100 ns units, preroll included
    uint64_t preroll;        // offset 56: milliseconds
    uint32_t flags;          // offset 64
    uint32_t minPacketSize;  // offset 68
    uint32_t maxPacketSize;  // offset 72

    // False when size is below 80.
    bool Parse(const unsigned char* bytes, size_t size);

    // The presentation time, play duration less preroll, in 100 ns units;
    // 0 when the file does not say (a broadcast, or a play duration that
    // does not even cover the preroll).
    uint64_t Duration() const;
    // Bytes of data packets, which all have the one fixed size; 0 when the
    // file does not say.
    uint64_t DataBytes() const;
};

#endif
