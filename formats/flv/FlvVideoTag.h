#ifndef VIMETRA_FORMATS_FLV_FLVVIDEOTAG_H
#define VIMETRA_FORMATS_FLV_FLVVIDEOTAG_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/codecs/AvcDecoderConfig.h"

// The first bytes of an FLV video tag's data: FrameType (4 bits) and
// CodecID (4), then the codec's own start, from which the picture size is
// read: Sorenson H.263's picture header, the screen video header, H.264's
// sequence header (an AVCDecoderConfigurationRecord). The extended header
// (top bit set) names its codec by a four-character code instead.
struct FlvVideoTag
{
    enum Codec
    {
        SorensonH263 = 2,
        ScreenVideo = 3,
        Vp6 = 4,
        Vp6Alpha = 5,
        ScreenVideo2 = 6,
        Avc = 7
    };

    uint8_t codec = 0;
    char fourcc[5] = {};     // the code shown for the codec, "" when unknown
    bool hasConfig = false;  // H.264: a sequence header that reads
    AvcDecoderConfig config;
    uint32_t width = 0;  // 0 where this tag does not tell
    uint32_t height = 0;

    // False for no byte at all.
    bool Parse(const unsigned char* bytes, size_t size);
    // "H.264/AVC (4CC : avc1)", "Sorenson Spark (H.263) (4CC : FLV1)"...
    std::string CodecText() const;

private:
    void ReadH263Size(const unsigned char* bytes, size_t size);
};

#endif
