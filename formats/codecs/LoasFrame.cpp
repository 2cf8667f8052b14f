#include "formats/codecs/LoasFrame.h"

#include "formats/codecs/AdtsHeader.h"
#include "formats/codecs/BitReader.h"

namespace
{
// LatmGetValue(): 2 bits of byte count less one, then the bytes.
uint32_t LatmValue(BitReader& bits)
{
    const unsigned bytes = bits.Bits(2) + 1;
    return bits.Bits(8 * bytes);
}
}

bool LoasFrame::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kHeaderSize || bytes[0] != 0x56 || (bytes[1] & 0xE0) != 0xE0)
        return false;
    frameSize = kHeaderSize + ((bytes[1] & 0x1Fu) << 8 | bytes[2]);
    hasConfig = false;
    const size_t end = frameSize < size ? frameSize : size;
    BitReader bits(bytes + kHeaderSize, end - kHeaderSize);
    if (bits.Flag())  // useSameStreamMux: the config of an earlier frame
        return true;
    const bool version = bits.Flag();
    if (version && bits.Flag())  // audioMuxVersionA: a syntax not defined yet
        return true;
    if (version)
        LatmValue(bits);  // taraBufferFullness
    bits.Skip(1);         // allStreamsSameTimeFraming
    subFrames = bits.Bits(6) + 1;
    bits.Skip(4 + 3);     // numProgram, numLayer: the first of each is read
    if (version)
        LatmValue(bits);  // the config's length
    // AudioSpecificConfig: object type (31 escapes to 32 and more), rate
    // index (15 escapes to an explicit 24-bit rate), channel configuration.
    objectType = bits.Bits(5);
    if (objectType == 31)
        objectType = 32 + bits.Bits(6);
    const uint32_t index = bits.Bits(4);
    sampleRate = index == 15 ? bits.Bits(24) : AdtsHeader::SampleRateOfIndex(index);
    // Configurations 1 to 7 mean what they mean in an ADTS header.
    AdtsHeader layout;
    const uint32_t configuration = bits.Bits(4);
    layout.channelConfiguration = static_cast<uint8_t>(configuration);
    channels = configuration < 8 ? layout.Channels() : 0;
    hasConfig = bits.Ok() && sampleRate != 0;
    return true;
}
