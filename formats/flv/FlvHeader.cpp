/*
 * Recognises an FLV file by its first bytes; fields are filled before the last check, so false can
 * leave them set.
 */
#include "formats/flv/FlvHeader.h"

#include "formats/io/ByteOrder.h"

bool FlvHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V')
        return false;
    version = bytes[3];
    hasAudio = (bytes[4] & 0x04) != 0;
    hasVideo = (bytes[4] & 0x01) != 0;
    dataOffset = ByteOrder::Be32(bytes + 5);
    return version == 1 && dataOffset >= kSize;
}
