/*
 * Finds the length tag in a stream's first frame by its four-letter mark, looking first behind the
 * side information that the header implies, then at the fixed VBRI place. The fields are filled
 * only once the needed bytes are known to lie within size.
 */
#include "formats/mpeg/MpegVbrTag.h"

#include <cstring>

#include "formats/io/ByteOrder.h"
#include "formats/mpeg/MpegFrameHeader.h"

namespace
{
// VBRI stands at a fixed place: 32 bytes behind the 4-byte header.
const size_t kVbriOffset = 4 + 32;
// "VBRI", version, delay, quality, bytes, frames.
const size_t kVbriFieldsEnd = 4 + 2 + 2 + 2 + 4 + 4;
}

// Starts from a fresh object, so a reused one keeps nothing of an earlier tag when the result is
// false.
bool MpegVbrTag::Parse(const MpegFrameHeader& header, const unsigned char* frame, size_t size)
{
    *this = MpegVbrTag();
    // For two-channel MPEG-1 this is 4 + 32 = 36, the VBRI offset too; only the mark tells them
    // apart.
    const size_t xingAt = 4 + header.SideInfoLength();
    if (xingAt + 8 <= size &&
        (std::memcmp(frame + xingAt, "Xing", 4) == 0 || std::memcmp(frame + xingAt, "Info", 4) == 0))
    {
        const unsigned char* p = frame + xingAt;
        const size_t available = size - xingAt;
        // Only the low byte of the flags holds flags.
        const unsigned flags = p[7];
        size_t at = 8;
        uint32_t frameCount = 0;
        uint32_t byteCount = 0;
        if (flags & 0x01)
        {
            if (at + 4 > available)
                return false;
            frameCount = ByteOrder::Be32(p + at);
            // The byte count then stands at 12; without a frame count it stands at 8.
            at += 4;
        }
        if ((flags & 0x02) && at + 4 > available)
            return false;
        if (flags & 0x02)
            byteCount = ByteOrder::Be32(p + at);
        kind = p[0] == 'X' ? Xing : Info;
        frames = frameCount;
        bytes = byteCount;
        hasFrames = (flags & 0x01) != 0;
        return true;
    }
    if (kVbriOffset + kVbriFieldsEnd <= size && std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0)
    {
        const unsigned char* p = frame + kVbriOffset;
        kind = Vbri;
        bytes = ByteOrder::Be32(p + 10);
        frames = ByteOrder::Be32(p + 14);
        hasFrames = true;
        return true;
    }
    return false;
}
