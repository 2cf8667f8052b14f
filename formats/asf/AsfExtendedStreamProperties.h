#ifndef VIMETRA_FORMATS_ASF_ASFEXTENDEDSTREAMPROPERTIES_H
#define VIMETRA_FORMATS_ASF_ASFEXTENDEDSTREAMPROPERTIES_H

#include <cstddef>
#include <cstdint>

// The data of an ASF Extended Stream Properties object (inside the Header
// Extension object). All fields little-endian.
//   0  start time, 8 end time (ms)      16  data bitrate (leak rate, bit/s)
//  20  buffer size and the other leaky-bucket values, up to offset 40
//  40  maximum object size              44  flags
//  48  stream number                    50  stream language index
//  52  average time per frame (100 ns)  60  stream name count
//  62  payload extension system count   64  stream names, then payload
//      extension systems, then, for a stream that the Header object does
//      not list, its Stream Properties object
struct AsfExtendedStreamProperties
{
    static const size_t kFixedSize = 64;

    uint8_t streamNumber;          // 1-127
    uint16_t languageIndex;        // into the Language List object
    uint64_t averageTimePerFrame;  // 100 ns units; 0 when not given
    // Offset in the data of an embedded object (at least its 24-byte header
    // is within the bytes given); 0 when there is none.
    size_t embeddedObject;

    // False when size is below 64. The names and payload extension systems
    // are stepped over within size; where they run past it, no embedded
    // object is looked for.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
