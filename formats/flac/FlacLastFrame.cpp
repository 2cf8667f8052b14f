/*
 * Scans backwards, so the first pair of headers that agree is the one nearest the end, and its
 * later header gives the result. The members are written only when such a pair is found.
 */
#include "formats/flac/FlacLastFrame.h"

#include "formats/flac/FlacFrameHeader.h"

namespace
{
bool Leads(const FlacFrameHeader& earlier, const FlacFrameHeader& later)
{
    if (earlier.variableBlocks != later.variableBlocks)
        return false;
    return earlier.variableBlocks ? earlier.number + earlier.blockSize == later.number
                                  : earlier.number + 1 == later.number;
}
}

bool FlacLastFrame::Find(const unsigned char* bytes, size_t size, uint32_t channels, uint32_t sampleRate)
{
    // Backwards from the end, each header against the one found behind it.
    FlacFrameHeader later;
    size_t laterAt = 0;
    bool haveLater = false;
    for (size_t at = size; at-- > 0;)
    {
        FlacFrameHeader header;
        // A rate of 0 passes, since such a header leaves the rate to STREAMINFO.
        if (bytes[at] != 0xFF || !header.Parse(bytes + at, size - at) || header.channels != channels ||
            (header.sampleRate != 0 && header.sampleRate != sampleRate))
            continue;
        if (haveLater && Leads(header, later))
        {
            // Fixed blocks: every frame but the stream's last holds the
            // earlier one's block size.
            samplesBefore = later.variableBlocks ? later.number : later.number * header.blockSize;
            // Fixed blocks of 4096, then frame 10 with 1000 samples: 40960 before it, 41960 to its
            // end.
            samplesToEnd = samplesBefore + later.blockSize;
            blockSize = header.blockSize;
            offset = laterAt;
            return true;
        }
        // Without a confirmed pair, this header becomes the one that the next earlier candidate
        // must lead to.
        later = header;
        laterAt = at;
        haveLater = true;
    }
    return false;
}
