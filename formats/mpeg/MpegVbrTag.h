#ifndef VIMETRA_FORMATS_MPEG_MPEGVBRTAG_H
#define VIMETRA_FORMATS_MPEG_MPEGVBRTAG_H

#include <cstddef>
#include <cstdint>

class MpegFrameHeader;

// The tag that an encoder writes into the first frame of an MPEG audio
// stream, in place of audio, to tell the length of the stream. All numbers
// big-endian.
//  - "Xing" (variable bitrate) or "Info" (constant bitrate, same layout),
//    where the Layer III side information would be: flags, then frames
//    (flag 0x01), bytes (0x02), a 100-byte table of contents (0x04) and a
//    quality indicator (0x08), each only when its flag is set.
//  - "VBRI" (Fraunhofer encoders, variable bitrate), 32 bytes behind the
//    frame header: version (2 bytes), delay (2), quality (2), bytes (4),
//    frames (4), then a table of contents.
class MpegVbrTag
{
public:
    enum Kind
    {
        None,
        Xing,
        Info,
        Vbri
    };

    // Looks for a tag in the first size bytes of a frame that header opens.
    // True when one was found whole within them.
    bool Parse(const MpegFrameHeader& header, const unsigned char* frame, size_t size);

    // Variable bitrate: a Xing or VBRI tag.
    bool IsVbr() const { return kind == Xing || kind == Vbri; }

    Kind kind = None;
    uint32_t frames = 0;  // audio frames of the stream, the tag's frame not counted; 0 when absent
    uint32_t bytes = 0;   // bytes of the stream, the tag's frame included; 0 when absent
    bool hasFrames = false;  // the frame count is there (its flag set), even when 0
};

#endif
