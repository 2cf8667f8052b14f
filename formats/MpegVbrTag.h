#ifndef VIMETRA_FORMATS_MPEGVBRTAG_H
#define VIMETRA_FORMATS_MPEGVBRTAG_H

#include <cstddef>
#include <cstdint>

// The tag that an encoder writes into the first frame of an MPEG audio
// stream, in place of audio: "Xing" where the Layer III side information
// would be. All numbers big-endian.
class MpegVbrTag
{
public:
    // The longest tag read: magic, flags, frames, bytes, a 100-byte table
    // of contents and the quality indicator.
    static const size_t kMaxSize = 4 + 4 + 4 + 4 + 100 + 4;

    // Reads a tag from size bytes at its place in the frame. found tells
    // whether the magic is there; the result whether the tag was complete
    // (each field it announces at least begins within the bytes; missing
    // bytes read as zeros).
    bool Parse(const unsigned char* bytes, size_t size);

    bool found = false;   // the magic was there
    uint32_t frames = 0;  // frame count, 0 when absent (flag 0x01)
    uint32_t bytes = 0;   // byte count, 0 when absent (flag 0x02)
    size_t length = 0;    // bytes from the magic to the end of the last field read
};

#endif
