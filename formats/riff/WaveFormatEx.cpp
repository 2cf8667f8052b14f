/*
 * Decodes the structure from a zero-padded copy in the byte order the caller names, then lets
 * CodecTag choose between the plain and the extensible tag. Parse must run first, as CodecTag
 * reads only its results.
 */
#include "formats/riff/WaveFormatEx.h"

#include "formats/io/ByteOrder.h"
#include "formats/io/ZeroPadded.h"

bool WaveFormatEx::Parse(const unsigned char* bytes, size_t size, bool bigEndian)
{
    unsigned char field[kExtensibleSize];
    ZeroPadded(field, bytes, size);
    const auto u16 = bigEndian ? ByteOrder::Be16 : ByteOrder::Le16;
    const auto u32 = bigEndian ? ByteOrder::Be32 : ByteOrder::Le32;
    formatTag = u16(field + 0);
    channels = u16(field + 2);
    samplesPerSec = u32(field + 4);
    avgBytesPerSec = u32(field + 8);
    blockAlign = u16(field + 12);
    bitsPerSample = u16(field + 14);
    // A 16-byte structure has no such field, so the padding makes this 0.
    extraSize = u16(field + 16);
    // GUID {tag-0000-0010-8000-00AA00389B71}: its first field, little-endian.
    subFormatTag = formatTag == kExtensibleTag && size >= kExtensibleSize && extraSize >= 22
                       ? u16(field + 24)
                       : 0;
    return size >= 14;
}

uint16_t WaveFormatEx::CodecTag() const
{
    // A formatTag of 0xFFFE with subFormatTag 1 gives 1; with subFormatTag 0 it stays 0xFFFE.
    return subFormatTag != 0 ? subFormatTag : formatTag;
}
