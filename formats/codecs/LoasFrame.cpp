#include "formats/codecs/LoasFrame.h"

#include "formats/codecs/BitReader.h"

namespace
{
// LatmGetValue(): 2 bits of byte count less one, then the bytes.
uint32_t LatmValue(BitReader& bits)
{
    const unsigned bytes = bits.Bits(2) + 1;
    return bits.Bits(8 * bytes);
}

// Enough for the config's first fields, explicit rates and SBR included.
const size_t kConfigBytes = 16;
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
    // The config is not byte aligned here: its bits, realigned.
    unsigned char aligned[kConfigBytes];
    size_t count = 0;
    while (count < kConfigBytes)
    {
        const uint32_t byte = bits.Bits(8);
        if (!bits.Ok())
            break;
        aligned[count++] = static_cast<unsigned char>(byte);
    }
    hasConfig = config.Parse(aligned, count) && config.sampleRate != 0;
    return true;
}
