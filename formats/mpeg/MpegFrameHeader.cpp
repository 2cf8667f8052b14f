#include "formats/mpeg/MpegFrameHeader.h"

namespace
{
// kbit/s by [MPEG-1 or not][layer index: 0 = I, 1 = II, 2 = III][bitrate
// index]. MPEG-1 from ISO/IEC 11172-3; MPEG-2 and 2.5 use the
// lower-sampling-frequency table of ISO/IEC 13818-3, shared by II and III.
// Index 0 is free format.
const int16_t kBitrates[2][3][15] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    },
};

// Hz by [version bits][sampling frequency index]; version bits 1 are
// reserved and rejected by the header test.
const int32_t kSampleRates[4][3] = {
    {11025, 12000, 8000},   // MPEG-2.5
    {-1, -1, -1},           // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};
}

bool MpegFrameHeader::IsValid(const unsigned char b[4])
{
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
           (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3;
}

bool MpegFrameHeader::Parse(const unsigned char b[4])
{
    if (!IsValid(b))
        return false;
    version = (b[1] >> 3) & 3;
    layer = 3 - ((b[1] >> 1) & 3);
    bitrateIndex = b[2] >> 4;
    frequencyIndex = (b[2] >> 2) & 3;
    protection = b[1] & 1;
    padding = (b[2] >> 1) & 1;
    mode = (b[3] >> 6) & 3;
    emphasis = b[3] & 3;
    return true;
}

uint32_t MpegFrameHeader::Bitrate() const
{
    return static_cast<uint32_t>(kBitrates[IsMpeg1() ? 0 : 1][layer][bitrateIndex]);
}

uint32_t MpegFrameHeader::SampleRate() const
{
    return static_cast<uint32_t>(kSampleRates[version][frequencyIndex]);
}

uint32_t MpegFrameHeader::SideInfoLength() const
{
    if (IsMpeg1())
        return mode == 3 ? 17 : 32;
    return mode == 3 ? 9 : 17;
}

uint32_t MpegFrameHeader::FrameLength() const
{
    const uint32_t bitsPerSecond = Bitrate() * 1000;
    const uint32_t rate = SampleRate();
    if (bitsPerSecond == 0)
        return 0;
    // Layer I counts in slots of 4 bytes, 12 slots' worth of bits per 384
    // samples; Layers II and III in bytes, 1152 / 8 = 144 per frame (72 for
    // the half-length frames of MPEG-2 and 2.5 Layer III).
    if (layer == 0)
        return (12 * bitsPerSecond / rate + static_cast<uint32_t>(padding)) * 4;
    const uint32_t perFrame = layer == 2 && !IsMpeg1() ? 72 : 144;
    return perFrame * bitsPerSecond / rate + static_cast<uint32_t>(padding);
}

uint32_t MpegFrameHeader::SamplesPerFrame() const
{
    if (layer == 0)
        return 384;
    return layer == 2 && !IsMpeg1() ? 576 : 1152;
}

bool MpegFrameHeader::SameStream(const MpegFrameHeader& other) const
{
    return version == other.version && layer == other.layer && protection == other.protection &&
           frequencyIndex == other.frequencyIndex && Channels() == other.Channels() && emphasis != 2 &&
           other.emphasis != 2;
}
