#include "formats/codecs/MpegVideoSequence.h"

namespace
{
// By frame_rate_code, as numerator / denominator.
const uint32_t kRates[9][2] = {{0, 1},    {24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                               {30, 1},   {50, 1},       {60000, 1001}, {60, 1}};
const size_t kHeaderLength = 12;       // start code and the fixed fields
const size_t kMatrixLength = 64;       // 64 8-bit values

bool IsStartCode(const unsigned char* p, unsigned char code)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == code;
}
}

bool MpegVideoSequence::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kHeaderLength || !IsStartCode(bytes, 0xB3))
        return false;
    const unsigned char* b = bytes + 4;
    width = static_cast<uint32_t>(b[0] << 4 | b[1] >> 4);
    height = static_cast<uint32_t>((b[1] & 0x0F) << 8 | b[2]);
    aspectCode = b[3] >> 4;
    frameRateCode = b[3] & 0x0F;
    const uint32_t rateValue = static_cast<uint32_t>(b[4] << 10 | b[5] << 2 | b[6] >> 6);
    if (width == 0 || height == 0 || frameRateCode == 0 || frameRateCode > 8)
        return false;
    frameRateN = 0;
    frameRateD = 0;
    mpeg2 = false;
    progressive = true;
    // The quantiser matrices, each behind its load flag: the intra flag is
    // the last bit of byte 11, the non-intra flag the last bit of the intra
    // matrix (or the intra flag's neighbour without one).
    size_t end = kHeaderLength;
    bool loadNonIntra = (bytes[11] & 0x01) != 0;
    if (bytes[11] & 0x02)
    {
        end += kMatrixLength;
        if (size < end)
            return false;
        loadNonIntra = (bytes[end - 1] & 0x01) != 0;
    }
    if (loadNonIntra)
        end += kMatrixLength;
    uint64_t rate = rateValue;
    // The sequence extension follows at once in an MPEG-2 stream.
    if (end + 10 <= size && IsStartCode(bytes + end, 0xB5) && (bytes[end + 4] >> 4) == 1)
    {
        const unsigned char* e = bytes + end + 4;
        mpeg2 = true;
        progressive = (e[1] & 0x08) != 0;
        width |= static_cast<uint32_t>(((e[1] & 0x01) << 1 | e[2] >> 7) << 12);
        height |= static_cast<uint32_t>(((e[2] >> 5) & 0x03) << 12);
        const uint64_t rateExtension = static_cast<uint64_t>((e[2] & 0x1F) << 7 | e[3] >> 1);
        rate |= rateExtension << 18;
        frameRateN = (e[5] >> 5) & 0x03;
        frameRateD = e[5] & 0x1F;
    }
    // 0x3FFFF in an MPEG-1 stream: variable bitrate.
    bitrate = !mpeg2 && rateValue == 0x3FFFF ? 0 : rate * 400;
    return true;
}

bool MpegVideoSequence::Find(const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i + kHeaderLength <= size; ++i)
    {
        if (bytes[i] == 0 && IsStartCode(bytes + i, 0xB3) && Parse(bytes + i, size - i))
            return true;
    }
    return false;
}

double MpegVideoSequence::FrameRate() const
{
    if (frameRateCode == 0 || frameRateCode > 8)
        return 0.0;
    return double(kRates[frameRateCode][0]) * (frameRateN + 1) / (double(kRates[frameRateCode][1]) * (frameRateD + 1));
}
