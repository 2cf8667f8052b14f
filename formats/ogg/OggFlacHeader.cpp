/*
 * Checks the packet's fixed bytes before handing the STREAMINFO body to its own parser.
 */
#include "formats/ogg/OggFlacHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool OggFlacHeader::Parse(const unsigned char* bytes, size_t size)
{
    // The size test comes first because the fixed offsets read below rely on it.
    if (size < kSize || std::memcmp(bytes, "\x7F" "FLAC", 5) != 0 || bytes[5] != 1 ||
        std::memcmp(bytes + 9, "fLaC", 4) != 0)
        return false;
    // STREAMINFO block of 34 bytes.
    if ((bytes[13] & 0x7F) != 0 || ByteOrder::Be24(bytes + 14) != 34)
        return false;
    return streamInfo.Parse(bytes + 17, FlacStreamInfoBlock::kSize) && streamInfo.sampleRate != 0;
}
