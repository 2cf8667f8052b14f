/*
 * Checks and unpacks the stream header payload; its varint reader also serves CMusepack::ReadSv8
 * for packet sizes.
 */
#include "formats/musepack/MusepackSv8Header.h"

#include "formats/io/ByteOrder.h"
#include "formats/io/Crc32.h"

namespace
{
const uint32_t kRates[4] = {44100, 48000, 37800, 32000};
}

size_t MusepackSv8Header::Varint(const unsigned char* bytes, size_t size, uint64_t& value)
{
    value = 0;
    // Nine bytes carry 63 bits; a tenth would pass 64.
    for (size_t i = 0; i < size && i < 9; ++i)
    {
        // The bytes 0x81 0x00 give 1, then 1 << 7 | 0 = 128, and a returned length of 2.
        value = value << 7 | (bytes[i] & 0x7F);
        if ((bytes[i] & 0x80) == 0)
            return i + 1;
    }
    return 0;
}

bool MusepackSv8Header::Parse(const unsigned char* payload, size_t size)
{
    if (size < 5 || Crc32::Of(payload + 4, size - 4) != ByteOrder::Be32(payload) || payload[4] != 8)
        return false;
    size_t at = 5;
    const size_t first = Varint(payload + at, size - at, samples);
    at += first;
    // A failed first varint leaves second at 0 too, so one test below covers both.
    const size_t second = first == 0 ? 0 : Varint(payload + at, size - at, beginningSilence);
    at += second;
    if (second == 0 || size - at < 2)
        return false;
    const unsigned index = payload[at] >> 5;
    // Three bits reach 7, but the table has four rates.
    if (index >= 4)
        return false;
    sampleRate = kRates[index];
    channels = (payload[at + 1] >> 4) + 1u;
    return true;
}
