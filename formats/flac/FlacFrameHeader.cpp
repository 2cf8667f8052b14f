/*
 * Decodes one FLAC frame header front to back, each code deciding how many bytes follow, and
 * accepts it only when the CRC-8 behind them matches. Fields are written along the way, so after a
 * false return they can hold a mix of old and new values. SamplesToEnd needs a Parse that
 * succeeded.
 */
#include "formats/flac/FlacFrameHeader.h"

namespace
{
uint8_t Crc8(const unsigned char* bytes, size_t size)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Hz of the sample rate codes 1 to 11; 0 reads STREAMINFO's.
const uint32_t kRates[12] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
}

bool FlacFrameHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 6 || bytes[0] != 0xFF || (bytes[1] & 0xFE) != 0xF8 || (bytes[3] & 0x01) != 0)
        return false;
    variableBlocks = (bytes[1] & 0x01) != 0;
    const unsigned blockCode = bytes[2] >> 4;
    const unsigned rateCode = bytes[2] & 0x0F;
    const unsigned channelCode = bytes[3] >> 4;
    const unsigned sizeCode = (bytes[3] >> 1) & 0x07;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sizeCode == 3 || sizeCode == 7)
        return false;
    channels = channelCode < 8 ? channelCode + 1 : 2;

    // The number: a leading byte whose high 1 bits count the bytes that
    // follow (each 10xxxxxx), as UTF-8 extended to 36 bits.
    size_t at = 4;
    const unsigned char lead = bytes[at++];
    int more = 0;
    uint64_t value;
    if (lead < 0x80)
        value = lead;
    else if (lead >= 0xC0 && lead < 0xFE)
    {
        // The mask walks down the 1 bits behind the top one. Lead 0xE2 has two, so more is 2 and
        // the low four bits give 2 as the value's start.
        unsigned char mask = 0x40;
        while (lead & (mask >> more))
            ++more;
        value = lead & ((mask >> more) - 1);
    }
    else
        return false;
    if (at + more > size)
        return false;
    for (int i = 0; i < more; ++i)
    {
        if ((bytes[at] & 0xC0) != 0x80)
            return false;
        value = value << 6 | (bytes[at++] & 0x3F);
    }
    number = value;

    // Codes 2 to 5 give 576 to 4608 samples, 8 to 15 give 256 to 32768; 6 and 7 read a stored size
    // minus one, so 0F FF means 4096.
    if (blockCode == 1)
        blockSize = 192;
    else if (blockCode <= 5)
        blockSize = 576u << (blockCode - 2);
    else if (blockCode == 6 || blockCode == 7)
    {
        const size_t n = blockCode == 6 ? 1 : 2;
        if (at + n > size)
            return false;
        blockSize = (n == 1 ? bytes[at] : (bytes[at] << 8 | bytes[at + 1])) + 1u;
        at += n;
    }
    else
        blockSize = 256u << (blockCode - 8);

    if (rateCode < 12)
        sampleRate = kRates[rateCode];
    else
    {
        const size_t n = rateCode == 12 ? 1 : 2;
        if (at + n > size)
            return false;
        const uint32_t stored = n == 1 ? bytes[at] : static_cast<uint32_t>(bytes[at] << 8 | bytes[at + 1]);
        // Code 12 stores kHz, 13 Hz and 14 tens of Hz: 4410 under code 14 is 44100.
        sampleRate = rateCode == 12 ? stored * 1000 : rateCode == 13 ? stored : stored * 10;
        at += n;
    }
    if (at >= size || Crc8(bytes, at) != bytes[at])
        return false;
    length = at + 1;
    return true;
}

uint64_t FlacFrameHeader::SamplesToEnd() const
{
    // With fixed blocks, frame 2 of 4096 samples ends at 3 * 4096 = 12288, provided the frames
    // before it have the same size.
    return variableBlocks ? number + blockSize : (number + 1) * blockSize;
}
