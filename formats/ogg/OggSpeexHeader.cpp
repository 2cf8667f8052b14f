/*
 * Checks the signature, then has libspeex decode a writable copy and keeps three of the decoded
 * fields.
 */
#include "formats/ogg/OggSpeexHeader.h"

#include <cstring>
#include <limits>
#include <vector>

#include <speex/speex_header.h>

bool OggSpeexHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 8 || size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        std::memcmp(bytes, "Speex   ", 8) != 0)
        return false;
    // libspeex takes a writable buffer.
    std::vector<char> copy(bytes, bytes + size);
    ::SpeexHeader* header = speex_packet_to_header(copy.data(), static_cast<int>(size));
    if (header == nullptr)
        return false;
    // Judged before the free, since header is gone afterwards; the fields are filled even when the
    // result is false.
    const bool valid = header->rate > 0 && header->nb_channels > 0;
    rate = static_cast<uint32_t>(header->rate);
    channels = static_cast<uint16_t>(header->nb_channels);
    bitrate = header->bitrate;
    speex_header_free(header);
    return valid;
}
