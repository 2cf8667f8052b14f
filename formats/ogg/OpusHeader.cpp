/*
 * Has opusfile parse the packet and copies three fields, which stay untouched when it reports an
 * error.
 */
#include "formats/ogg/OpusHeader.h"

#include <opus/opusfile.h>

bool OpusHeader::Parse(const unsigned char* bytes, size_t size)
{
    OpusHead head;
    if (opus_head_parse(&head, bytes, size) != 0)
        return false;
    channels = static_cast<uint16_t>(head.channel_count);
    preSkip = static_cast<uint16_t>(head.pre_skip);
    inputSampleRate = head.input_sample_rate;
    return true;
}
