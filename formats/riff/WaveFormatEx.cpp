#include "formats/riff/WaveFormatEx.h"

#include "formats/io/ByteOrder.h"
#include "formats/io/ZeroPadded.h"

bool WaveFormatEx::Parse(const unsigned char* bytes, size_t size)
{
    unsigned char field[kExtensibleSize];
    ZeroPadded(field, bytes, size);
    formatTag = ByteOrder::Le16(field + 0);
    channels = ByteOrder::Le16(field + 2);
    samplesPerSec = ByteOrder::Le32(field + 4);
    avgBytesPerSec = ByteOrder::Le32(field + 8);
    blockAlign = ByteOrder::Le16(field + 12);
    bitsPerSample = ByteOrder::Le16(field + 14);
    extraSize = ByteOrder::Le16(field + 16);
    // GUID {tag-0000-0010-8000-00AA00389B71}: its first field, little-endian.
    subFormatTag = formatTag == kExtensibleTag && size >= kExtensibleSize && extraSize >= 22
                       ? ByteOrder::Le16(field + 24)
                       : 0;
    return size >= 14;
}

uint16_t WaveFormatEx::CodecTag() const
{
    return subFormatTag != 0 ? subFormatTag : formatTag;
}
