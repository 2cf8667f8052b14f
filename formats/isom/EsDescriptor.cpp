#include "formats/isom/EsDescriptor.h"

#include <cstring>

namespace
{
// A descriptor: tag (1 byte), then a size of 1 to 4 bytes, 7 bits each,
// the top bit set on all but the last.
bool ReadDescriptor(const unsigned char* data, size_t size, size_t& offset, uint8_t& tag, size_t& length)
{
    if (offset >= size)
        return false;
    tag = data[offset++];
    length = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (offset >= size)
            return false;
        const unsigned char byte = data[offset++];
        length = length << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    // A length past the data is cut to it: some writers round it up.
    if (length > size - offset)
        length = size - offset;
    return true;
}

class BitReader
{
public:
    BitReader(const unsigned char* bytes, size_t size) : data(bytes), bits(size * 8), position(0) {}
    bool Read(unsigned count, uint32_t& value)
    {
        if (bits - position < count)
            return false;
        value = 0;
        for (unsigned i = 0; i < count; ++i, ++position)
            value = value << 1 | ((data[position / 8] >> (7 - position % 8)) & 1);
        return true;
    }

private:
    const unsigned char* data;
    size_t bits;
    size_t position;
};

const uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// channelConfiguration → channels; 0 and the reserved values give 0.
const uint16_t kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};

bool ReadObjectType(BitReader& bits, uint32_t& type)
{
    if (!bits.Read(5, type))
        return false;
    if (type == 31)
    {
        uint32_t extension;
        if (!bits.Read(6, extension))
            return false;
        type = 32 + extension;
    }
    return true;
}

bool ReadRate(BitReader& bits, uint32_t& rate)
{
    uint32_t index;
    if (!bits.Read(4, index))
        return false;
    if (index == 15)
        return bits.Read(24, rate);
    if (index >= 13)
        return false;
    rate = kRates[index];
    return true;
}
}

bool EsDescriptor::Parse(const unsigned char* data, size_t size)
{
    size_t offset = 0;
    uint8_t tag;
    size_t length;
    if (!ReadDescriptor(data, size, offset, tag, length) || tag != 3)
        return false;
    // ES_ID (2), then flags: streamDependence, URL, OCRstream.
    if (length < 3)
        return false;
    const unsigned char flags = data[offset + 2];
    offset += 3;
    if (flags & 0x80)
        offset += 2;
    if (flags & 0x40)
    {
        if (offset >= size)
            return false;
        offset += 1 + data[offset];
    }
    if (flags & 0x20)
        offset += 2;
    if (!ReadDescriptor(data, size, offset, tag, length) || tag != 4 || length < 13)
        return false;
    // objectTypeIndication(1) streamType(1) bufferSizeDB(3) maxBitrate(4) avgBitrate(4)
    const unsigned char* config = data + offset;
    objectType = config[0];
    maxBitrate = static_cast<uint32_t>(config[5]) << 24 | config[6] << 16 | config[7] << 8 | config[8];
    avgBitrate = static_cast<uint32_t>(config[9]) << 24 | config[10] << 16 | config[11] << 8 | config[12];
    const size_t configEnd = offset + length;
    offset += 13;
    specificSize = 0;
    if (offset < configEnd && ReadDescriptor(data, configEnd, offset, tag, length) && tag == 5)
    {
        specificSize = length < sizeof specific ? length : sizeof specific;
        std::memcpy(specific, data + offset, specificSize);
    }
    return true;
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
    uint32_t value;
    if (!ga || configuration == 0 || !bits.Read(1, value) || !bits.Read(1, value))
        return false;
    if (value == 1 && !bits.Read(14, value))
        return false;
    uint32_t extension;
    if (!bits.Read(1, extension))
        return false;
    if ((objectType == 6 || objectType == 20) && !bits.Read(3, value))
        return false;
    if (extension == 1)
    {
        if (objectType == 22 && !bits.Read(16, value))
            return false;
        if ((objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23) && !bits.Read(3, value))
            return false;
        if (!bits.Read(1, value))
            return false;
    }
    // Error resilient types carry epConfig(2).
    return objectType < 17 || bits.Read(2, value);
}
}

bool AudioSpecificConfig::Parse(const unsigned char* data, size_t size)
{
    BitReader bits(data, size);
    uint32_t configuration;
    if (!ReadObjectType(bits, objectType) || !ReadRate(bits, sampleRate) || !bits.Read(4, configuration))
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
        uint32_t coreType;
        if (!ReadObjectType(bits, coreType))
            return false;
        return true;
    }
    // Backward-compatible signalling: after the core config, the sync word
    // 0x2B7, the extension type 5 (SBR), sbrPresentFlag and the extension
    // rate; then the sync word 0x548 and psPresentFlag. A decoder that
    // knows no SBR stops before them and plays the core rate.
    uint32_t sync;
    uint32_t extensionType;
    uint32_t present;
    uint32_t rate;
    if (SkipGaConfig(bits, objectType, configuration) && bits.Read(11, sync) && sync == 0x2B7 &&
        ReadObjectType(bits, extensionType) && extensionType == 5 && bits.Read(1, present) && present == 1 &&
        ReadRate(bits, rate))
    {
        sampleRate = rate;
        if (bits.Read(11, sync) && sync == 0x548 && bits.Read(1, present) && present == 1 && channels == 1)
            channels = 2;
    }
    return true;
}
