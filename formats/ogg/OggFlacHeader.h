#ifndef VIMETRA_FORMATS_OGG_OGGFLACHEADER_H
#define VIMETRA_FORMATS_OGG_OGGFLACHEADER_H

#include <cstddef>

#include "formats/flac/FlacStreamInfoBlock.h"

// The first packet of a FLAC stream in Ogg (the FLAC-to-Ogg mapping 1.0):
//   offset 0   1  0x7F
//          1   4  "FLAC"
//          5   1  mapping major version (1)
//          6   1  mapping minor version
//          7   2  number of header packets that follow, big-endian (0 = unknown)
//          9   4  "fLaC"
//         13   4  metadata block header: last-block flag and type (0,
//                 STREAMINFO) in the first byte, 24-bit length (34)
//         17  34  STREAMINFO
// Granule positions count samples (inter-channel) at the stream's rate.
struct OggFlacHeader
{
    static const size_t kSize = 51;

    FlacStreamInfoBlock streamInfo;

    // False unless the packet holds the mapping's header and a STREAMINFO
    // block with a sample rate.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
