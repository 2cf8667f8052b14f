#include "formats/codecs/AudioSpecificConfig.h"

#include "formats/codecs/AdtsHeader.h"
#include "formats/codecs/BitReader.h"

namespace
{
// channelConfiguration → channels; 0 and the reserved values give 0.
const uint16_t kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};

uint32_t ReadObjectType(BitReader& bits)
{
    const uint32_t type = bits.Bits(5);
    return type == 31 ? 32 + bits.Bits(6) : type;
}

// False for a reserved index.
bool ReadRate(BitReader& bits, uint32_t& rate)
{
    const uint32_t index = bits.Bits(4);
    rate = index == 15 ? bits.Bits(24) : AdtsHeader::SampleRateOfIndex(index);
    return bits.Ok() && (index == 15 || rate != 0);
}
}

const char* AudioSpecificConfig::ProfileName(uint32_t objectType)
{
    switch (objectType)
    {
    case 1: return "AAC Main";
    case 2: return "AAC LC";
    case 3: return "AAC SSR";
    case 4: return "AAC LTP";
    case 5: return "HE-AAC";
    case 29: return "HE-AACv2";
    default: return "AAC";
    }
}

bool AudioSpecificConfig::Parse(const unsigned char* data, size_t size)
{
    BitReader bits(data, size);
    objectType = ReadObjectType(bits);
    if (!bits.Ok() || !ReadRate(bits, sampleRate))
        return false;
    const uint32_t configuration = bits.Bits(4);
    if (!bits.Ok())
        return false;
    channels = kChannels[configuration];
    // Explicit hierarchical signalling of SBR (HE-AAC) and PS (HE-AAC v2):
    // the extension rate is the rate of the decoded output, and PS makes
    // one coded channel two.
    if (objectType == 5 || objectType == 29)
    {
        if (objectType == 29 && channels == 1)
            channels = 2;
        if (!ReadRate(bits, sampleRate))
            return false;
        ReadObjectType(bits);
        return bits.Ok();
    }
    return true;
}
