/*
 * Turns one program association or program map section into PIDs and stream entries, bounded by
 * the length the section states and stopping short of its CRC.
 */
#include "formats/mpegts/TsSection.h"

#include "formats/io/ByteOrder.h"

namespace
{
const uint8_t kPat = 0x00;
const uint8_t kPmt = 0x02;
const size_t kCrcLength = 4;
}

size_t TsSection::Length(const unsigned char* b, size_t size)
{
    // Fewer than 3 bytes give 0, which Parse refuses as too short.
    return size < 3 ? 0 : 3 + ((b[1] & 0x0Fu) << 8 | b[2]);
}

bool TsSection::Parse(const unsigned char* b, size_t size)
{
    const size_t length = Length(b, size);
    // The long form: 8 bytes of header before the table's fields.
    if (length < 8 + kCrcLength || length > kMaxLength || length > size)
        return false;
    table = b[0];
    programMaps.clear();
    streams.clear();
    const size_t end = length - kCrcLength;
    if (table == kPat)
    {
        // Program number, 3 reserved bits and a 13-bit PID; program 0
        // gives the network information PID instead.
        for (size_t at = 8; at + 4 <= end; at += 4)
        {
            if (ByteOrder::Be16(b + at) != 0)
                programMaps.push_back(ByteOrder::Be16(b + at + 2) & 0x1FFF);
        }
        return true;
    }
    // The PCR PID and the program descriptors' length take bytes 8 to 11, so end must reach 12.
    if (table != kPmt || end < 12)
        return false;
    pcrPid = ByteOrder::Be16(b + 8) & 0x1FFF;
    size_t at = 12 + (ByteOrder::Be16(b + 10) & 0x0FFF);
    while (at + 5 <= end)
    {
        Stream stream;
        stream.type = b[at];
        stream.pid = ByteOrder::Be16(b + at + 1) & 0x1FFF;
        const size_t infoEnd = at + 5 + (ByteOrder::Be16(b + at + 3) & 0x0FFF);
        // Streams already read stay in the list when a later one overruns the section.
        if (infoEnd > end)
            return false;
        // A descriptor that overruns only ends this loop; the next stream is still looked for at
        // infoEnd.
        for (size_t d = at + 5; d + 2 <= infoEnd && d + 2 + b[d + 1] <= infoEnd; d += 2 + b[d + 1])
        {
            stream.tags.push_back(b[d]);
            if (b[d] == 0x05 && b[d + 1] >= 4)
                stream.registration = ByteOrder::Be32(b + d + 2);
        }
        streams.push_back(stream);
        at = infoEnd;
    }
    return true;
}
