/*
 * Unpacks bit fields that cross byte borders, after one length check that covers every read.
 */
#include "formats/flac/FlacStreamInfoBlock.h"

#include "formats/io/ByteOrder.h"

bool FlacStreamInfoBlock::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kFieldsSize)
        return false;
    const unsigned char* b = bytes + 10;
    // Bytes 0A C4 and a high nibble of 4 give 0xAC44, 44100 Hz.
    sampleRate = static_cast<uint32_t>(ByteOrder::Be16(b)) << 4 | static_cast<uint32_t>(b[2] >> 4);
    channels = static_cast<uint32_t>((b[2] >> 1) & 7) + 1;
    bitsPerSample = (static_cast<uint32_t>(b[2] & 1) << 4 | static_cast<uint32_t>(b[3] >> 4)) + 1;
    totalSamples = static_cast<uint64_t>(b[3] & 0x0F) << 32 | ByteOrder::Be32(b + 4);
    return true;
}
