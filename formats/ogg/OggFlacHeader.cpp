#include "formats/ogg/OggFlacHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool OggFlacHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || std::memcmp(bytes, "\x7F" "FLAC", 5) != 0 || bytes[5] != 1 ||
        std::memcmp(bytes + 9, "fLaC", 4) != 0)
        return false;
    // STREAMINFO block of 34 bytes.
    if ((bytes[13] & 0x7F) != 0 || ByteOrder::Be24(bytes + 14) != 34)
        return false;
    // STREAMINFO, from byte 10: sample rate (20 bits), channels − 1 (3),
    // bits per sample − 1 (5), total samples (36).
    const unsigned char* info = bytes + 17;
    sampleRate = static_cast<uint32_t>(info[10]) << 12 | static_cast<uint32_t>(info[11]) << 4 | info[12] >> 4;
    channels = static_cast<uint16_t>(((info[12] >> 1) & 7) + 1);
    bitsPerSample = static_cast<uint16_t>((((info[12] & 1) << 4) | (info[13] >> 4)) + 1);
    totalSamples = static_cast<uint64_t>(info[13] & 0x0F) << 32 | ByteOrder::Be32(info + 14);
    return sampleRate != 0;
}
