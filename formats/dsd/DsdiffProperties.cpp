/*
 * Reads the sound properties by stepping through the chunks behind the "SND " type, keeping rate,
 * channel count and compression code in the object; IsDst is meaningful only after Parse.
 */
#include "formats/dsd/DsdiffProperties.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool DsdiffProperties::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 4 || std::memcmp(bytes, "SND ", 4) != 0)
        return false;
    bool haveRate = false;
    bool haveChannels = false;
    // Every step moves forward by at least the 12 bytes of a chunk head.
    size_t at = 4;
    while (size - at >= 12)
    {
        const unsigned char* id = bytes + at;
        const uint64_t length = ByteOrder::Be64(bytes + at + 4);
        const size_t body = at + 12;
        // Bytes of the body really present, so a truncated chunk is used only if its value is
        // complete.
        const size_t inBuffer = length < size - body ? static_cast<size_t>(length) : size - body;
        if (std::memcmp(id, "FS  ", 4) == 0 && inBuffer >= 4)
        {
            sampleRate = ByteOrder::Be32(bytes + body);
            haveRate = true;
        }
        else if (std::memcmp(id, "CHNL", 4) == 0 && inBuffer >= 2)
        {
            channels = ByteOrder::Be16(bytes + body);
            haveChannels = true;
        }
        else if (std::memcmp(id, "CMPR", 4) == 0 && inBuffer >= 4)
        {
            std::memcpy(compression, bytes + body, 4);
        }
        // Tested before the narrowing below, so the sum cannot wrap.
        if (length > size - body)
            break;
        // Odd bodies are padded: length 5 advances 6 bytes, which may pass the end, and size - at
        // would then underflow.
        at = body + static_cast<size_t>(length) + static_cast<size_t>(length & 1);
        if (at > size)
            break;
    }
    return haveRate && haveChannels;
}

bool DsdiffProperties::IsDst() const
{
    return std::memcmp(compression, "DST ", 4) == 0;
}
