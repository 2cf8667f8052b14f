/*
 * Unpacks the fixed-size header that opens a tag.
 */
#include "formats/flv/FlvTagHeader.h"

#include "formats/io/ByteOrder.h"

bool FlvTagHeader::Parse(const unsigned char* bytes, size_t size)
{
    // Reserved(2) Filter(1) TagType(5) DataSize(24) Timestamp(24)
    // TimestampExtended(8) StreamID(24)
    if (size < kSize || (bytes[0] & 0xC0) != 0)
        return false;
    filtered = (bytes[0] & 0x20) != 0;
    type = bytes[0] & 0x1F;
    dataSize = ByteOrder::Be24(bytes + 1);
    // The extension byte comes last but holds the top bits: 00 00 10 01 gives 0x01000010.
    timestamp = ByteOrder::Be24(bytes + 4) | static_cast<uint32_t>(bytes[7]) << 24;
    return type == Audio || type == Video || type == Script;
}
