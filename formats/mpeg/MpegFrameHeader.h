#ifndef VIMETRA_FORMATS_MPEG_MPEGFRAMEHEADER_H
#define VIMETRA_FORMATS_MPEG_MPEGFRAMEHEADER_H

#include <cstdint>

// The four bytes that open every MPEG audio frame (ISO/IEC 11172-3 and
// 13818-3): 11 sync bits, then version, layer, protection, bitrate index,
// sampling frequency index, padding, private bit, mode and the flags that
// follow it.
class MpegFrameHeader
{
public:
    // Fills the fields; false when the bytes are no frame header (no sync,
    // reserved version or layer, bitrate index 15, frequency index 3).
    bool Parse(const unsigned char bytes[4]);
    static bool IsValid(const unsigned char bytes[4]);

    bool IsMpeg1() const { return version == 3; }
    // kbit/s from the bitrate table; 0 for free format.
    uint32_t Bitrate() const;
    // Hz.
    uint32_t SampleRate() const;
    uint32_t Channels() const { return mode == 3 ? 1 : 2; }
    // Bytes of the whole frame, header included; 0 for free format, whose
    // length no header tells.
    uint32_t FrameLength() const;
    // 384 for Layer I, 1152 for Layer II and MPEG-1 Layer III, 576 for
    // MPEG-2 and MPEG-2.5 Layer III.
    uint32_t SamplesPerFrame() const;
    // Whether other can be the next frame of the same stream: same version,
    // layer, protection, sampling frequency and channel count, and neither
    // with the reserved emphasis.
    bool SameStream(const MpegFrameHeader& other) const;
    // Bytes of Layer III side information behind the 4-byte header: where a
    // Xing or Info tag starts in the first frame.
    uint32_t SideInfoLength() const;

    int version;         // b1 bits 4-3: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer;           // 3 minus b1 bits 2-1: 0, 1, 2 for Layers I, II, III
    int bitrateIndex;    // b2 bits 7-4: 0 free format, 1 to 14 the table
    int frequencyIndex;  // b2 bits 3-2: 0 to 2
    int padding;         // b2 bit 1: one slot more in this frame
    int protection;      // b1 bit 0: 0 when a 16-bit CRC follows the header
    int mode;            // b3 bits 7-6: 3 single channel, else two channels
    int emphasis;        // b3 bits 1-0: 2 is reserved
};

#endif
