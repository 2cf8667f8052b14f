#include "formats/codecs/DtsSubstreamHeader.h"

#include "formats/codecs/BitReader.h"

bool DtsSubstreamHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || bytes[0] != 0x64 || bytes[1] != 0x58 || bytes[2] != 0x20 || bytes[3] != 0x25)
        return false;
    // UserDefinedBits(8) nExtSSIndex(2) bHeaderSizeType(1), then the header
    // and substream sizes less one: 8 and 16 bits, or 12 and 20.
    BitReader bits(bytes + 4, size - 4);
    bits.Skip(8);
    index = static_cast<uint8_t>(bits.Bits(2));
    const bool wide = bits.Flag();
    headerSize = bits.Bits(wide ? 12 : 8) + 1;
    frameSize = bits.Bits(wide ? 20 : 16) + 1;
    return bits.Ok() && frameSize >= headerSize && headerSize >= kSize;
}
