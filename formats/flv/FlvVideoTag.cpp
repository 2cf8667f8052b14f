#include "formats/flv/FlvVideoTag.h"

#include <cstring>

#include "formats/codecs/BitReader.h"
#include "formats/codecs/VideoCodecTable.h"

namespace
{
// The codes that the codec IDs go by elsewhere (AVI, ISO files), and their
// names where the table of codes has none (AVI files keep the table's
// answer for these codes).
const char* const kCodes[8] = {"", "", "FLV1", "FSV1", "VP6F", "VP6A", "FSV2", "avc1"};
const char* const kNames[8] = {nullptr,
                               nullptr,
                               "Sorenson Spark (H.263)",
                               "Flash Screen Video",
                               "On2 VP6 (Flash)",
                               "On2 VP6 with alpha",
                               "Flash Screen Video 2",
                               nullptr};
}

void FlvVideoTag::ReadH263Size(const unsigned char* bytes, size_t size)
{
    // PictureStartCode(17) Version(5) TemporalReference(8) PictureSize(3),
    // then a custom size in 8 or 16 bits each way.
    BitReader bits(bytes, size);
    if (bits.Bits(17) != 1 || bits.Bits(5) > 1)
        return;
    bits.Skip(8);
    static const uint16_t kSizes[8][2] = {{0, 0},    {0, 0},     {352, 288}, {176, 144},
                                          {128, 96}, {320, 240}, {160, 120}, {0, 0}};
    const uint32_t code = bits.Bits(3);
    if (code < 2)
    {
        const unsigned each = code == 0 ? 8 : 16;
        const uint32_t w = bits.Bits(each);
        const uint32_t h = bits.Bits(each);
        if (bits.Ok())
        {
            width = w;
            height = h;
        }
        return;
    }
    if (bits.Ok())
    {
        width = kSizes[code][0];
        height = kSizes[code][1];
    }
}

bool FlvVideoTag::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 1)
        return false;
    if ((bytes[0] & 0x80) != 0)
    {
        // IsExHeader(1) FrameType(3) PacketType(4), then the FourCC.
        codec = 0;
        if (size >= 5)
            std::memcpy(fourcc, bytes + 1, 4);
        return true;
    }
    codec = bytes[0] & 0x0F;
    std::strcpy(fourcc, codec < 8 ? kCodes[codec] : "");
    if (codec == SorensonH263)
    {
        ReadH263Size(bytes + 1, size - 1);
    }
    else if ((codec == ScreenVideo || codec == ScreenVideo2) && size >= 5)
    {
        // BlockWidth(4) ImageWidth(12) BlockHeight(4) ImageHeight(12)
        width = static_cast<uint32_t>(bytes[1] & 0x0F) << 8 | bytes[2];
        height = static_cast<uint32_t>(bytes[3] & 0x0F) << 8 | bytes[4];
    }
    else if (codec == Avc && size > 5 && bytes[1] == 0)
    {
        // AVCPacketType 0 and a composition time of 24 bits, then the record.
        hasConfig = config.Parse(bytes + 5, size - 5);
        if (hasConfig && config.hasSps)
        {
            width = config.sps.width;
            height = config.sps.height;
        }
    }
    return true;
}

std::string FlvVideoTag::CodecText() const
{
    if (fourcc[0] == '\0')
        return FormatVideoCodec(nullptr, "FLV " + std::to_string(codec));
    const char* name = codec < 8 ? kNames[codec] : nullptr;
    return FormatVideoCodec(name != nullptr ? name : FindVideoCodec(fourcc), fourcc);
}
