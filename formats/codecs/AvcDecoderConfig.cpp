#include "formats/codecs/AvcDecoderConfig.h"

bool AvcDecoderConfig::Parse(const unsigned char* bytes, size_t size)
{
    // configurationVersion(8) AVCProfileIndication(8) profile_compatibility(8)
    // AVCLevelIndication(8) reserved(6) lengthSizeMinusOne(2) reserved(3)
    // numOfSequenceParameterSets(5), then each set: length(16) and bytes.
    if (size < 6 || bytes[0] != 1)
        return false;
    profile = bytes[1];
    level = bytes[3];
    lengthSize = static_cast<uint8_t>((bytes[4] & 3) + 1);
    const unsigned sets = bytes[5] & 0x1F;
    hasSps = false;
    if (sets > 0 && size >= 8)
    {
        const size_t length = static_cast<size_t>(bytes[6]) << 8 | bytes[7];
        hasSps = length <= size - 8 && sps.Parse(bytes + 8, length);
    }
    return true;
}
