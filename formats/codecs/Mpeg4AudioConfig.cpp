#include "formats/codecs/Mpeg4AudioConfig.h"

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

const char* Mpeg4AudioConfig::ProfileName(uint32_t objectType)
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

namespace
{
// The GASpecificConfig of the AAC object types after the channel
// configuration: frameLengthFlag(1) dependsOnCoreCoder(1) [coreCoderDelay(14)]
// extensionFlag(1) [layerNr(3)] [extension fields]. False for a program
// config element (channel configuration 0), which is not stepped over, or
// for a type that has no such config.
bool SkipGaConfig(BitReader& bits, uint32_t objectType, uint32_t configuration)
{
    static const uint32_t kGaTypes[] = {1, 2, 3, 4, 6, 7, 17, 19, 20, 21, 22, 23};
    bool ga = false;
    for (uint32_t type : kGaTypes)
        ga = ga || type == objectType;
    if (!ga || configuration == 0)
        return false;
    bits.Bits(1);  // frameLengthFlag
    if (bits.Bits(1) == 1)  // dependsOnCoreCoder
        bits.Bits(14);
    const uint32_t extension = bits.Bits(1);
    if (objectType == 6 || objectType == 20)
        bits.Bits(3);
    if (extension == 1)
    {
        if (objectType == 22)
            bits.Bits(16);
        if (objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23)
            bits.Bits(3);
        bits.Bits(1);
    }
    // Error resilient types carry epConfig(2).
    if (objectType >= 17)
        bits.Bits(2);
    return bits.Ok();
}
}

bool Mpeg4AudioConfig::Parse(const unsigned char* data, size_t size)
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
    // Backward-compatible signalling: after the core config, the sync word
    // 0x2B7, the extension type 5 (SBR), sbrPresentFlag and the extension
    // rate; then the sync word 0x548 and psPresentFlag. A decoder that
    // knows no SBR stops before them and plays the core rate.
    uint32_t rate = 0;
    if (SkipGaConfig(bits, objectType, configuration) && bits.Bits(11) == 0x2B7 && ReadObjectType(bits) == 5 &&
        bits.Bits(1) == 1 && ReadRate(bits, rate))
    {
        sampleRate = rate;
        if (bits.Bits(11) == 0x548 && bits.Bits(1) == 1 && bits.Ok() && channels == 1)
            channels = 2;
    }
    return true;
}
