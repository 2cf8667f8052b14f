/*
 * Unpacks the leading bytes of an ADTS frame into fields, from which the accessors derive
 * channels, rate and stream identity. Parse must return true before the fields are used: its last
 * check runs after they are all overwritten, so a late failure leaves rejected values behind. The
 * rate lookup is static and needs no parsed header.
 */
#include "formats/codecs/AdtsHeader.h"

#include "formats/codecs/Mpeg4AudioConfig.h"

namespace
{
const uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// Configuration 7 is 7.1: eight channels.
const uint16_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};
}

uint32_t AdtsHeader::SampleRateOfIndex(unsigned index)
{
    return index < 13 ? kRates[index] : 0;
}

bool AdtsHeader::Parse(const unsigned char* b, size_t size)
{
    // syncword(12) ID(1) layer(2) protection_absent(1)
    // profile(2) sampling_frequency_index(4) private_bit(1) channel_configuration(3)
    // original_copy(1) home(1) copyright_id_bit(1) copyright_id_start(1)
    // aac_frame_length(13) adts_buffer_fullness(11) number_of_raw_data_blocks_in_frame(2)
    if (size < kSize || b[0] != 0xFF || (b[1] & 0xF0) != 0xF0 || (b[1] & 0x06) != 0)
        return false;
    mpeg2 = (b[1] & 0x08) != 0;
    protectionAbsent = (b[1] & 0x01) != 0;
    profile = static_cast<uint8_t>(b[2] >> 6);
    // With b[2] = 0x50 the profile is 1 and this index is 4, which the table maps to 44100 Hz.
    sampleRateIndex = static_cast<uint8_t>((b[2] >> 2) & 0x0F);
    channelConfiguration = static_cast<uint8_t>((b[2] & 0x01) << 2 | b[3] >> 6);
    frameLength = static_cast<uint16_t>((b[3] & 0x03) << 11 | b[4] << 3 | b[5] >> 5);
    bufferFullness = static_cast<uint16_t>((b[5] & 0x1F) << 6 | b[6] >> 2);
    rawBlocks = static_cast<uint8_t>((b[6] & 0x03) + 1);
    // HeaderLength reads protectionAbsent, so that must be set first; a frame with a CRC needs at
    // least 9 bytes.
    return sampleRateIndex < 13 && frameLength >= HeaderLength();
}

uint16_t AdtsHeader::Channels() const
{
    return kChannels[channelConfiguration & 7];
}

const char* AdtsHeader::ProfileName() const
{
    return Mpeg4AudioConfig::ProfileName(profile + 1u);
}

bool AdtsHeader::SameStream(const AdtsHeader& other) const
{
    // Frame length, buffer fullness and block count may change from frame to frame, so they are
    // not compared.
    return mpeg2 == other.mpeg2 && protectionAbsent == other.protectionAbsent && profile == other.profile &&
           sampleRateIndex == other.sampleRateIndex && channelConfiguration == other.channelConfiguration;
}
