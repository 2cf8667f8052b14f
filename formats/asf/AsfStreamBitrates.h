#ifndef VIMETRA_FORMATS_ASF_ASFSTREAMBITRATES_H
#define VIMETRA_FORMATS_ASF_ASFSTREAMBITRATES_H

#include <cstddef>
#include <cstdint>

// The ASF Stream Bitrate Properties object: a 16-bit record count, then per
// record 16-bit flags (stream number in bits 0-6) and the stream's average
// bitrate in bit/s (32-bit), packet overhead included. Little-endian.
struct AsfStreamBitrates
{
    static const unsigned kStreams = 128;
    // The count and one record per stream number.
    static const size_t kMaxSize = 2 + 6 * kStreams;

    // By stream number; 0 where no record gives one.
    uint32_t average[kStreams];

    AsfStreamBitrates();
    // Takes the records that lie within size; the first record of a stream
    // wins. False when size cannot hold the count.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
