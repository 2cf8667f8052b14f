#include "formats/codecs/DtsHeader.h"

#include "formats/codecs/BitReader.h"

namespace
{
// SFREQ: 0 where the code is invalid.
const uint32_t kRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
// RATE in kbit/s; the last three codes (open, variable, lossless) give none.
const uint16_t kBitrates[32] = {32,   56,   64,   96,   112,  128,  192,  224,  256,  320,  384,
                                448,  512,  576,  640,  768,  896,  1024, 1152, 1280, 1344, 1408,
                                1411, 1472, 1536, 1920, 2048, 3072, 3840, 0,    0,    0};
// AMODE 0 to 15: mono, dual mono, stereo, sum-difference, Lt/Rt, then
// three to eight channels.
const uint16_t kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
}

bool DtsHeader::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize)
        return false;
    unsigned char words[kSize];
    if (bytes[0] == 0x7F && bytes[1] == 0xFE && bytes[2] == 0x80 && bytes[3] == 0x01)
    {
        littleEndian = false;
        for (size_t i = 0; i < kSize; ++i)
            words[i] = bytes[i];
    }
    else if (bytes[0] == 0xFE && bytes[1] == 0x7F && bytes[2] == 0x01 && bytes[3] == 0x80)
    {
        littleEndian = true;
        for (size_t i = 0; i < kSize; i += 2)
        {
            words[i] = bytes[i + 1];
            words[i + 1] = bytes[i];
        }
    }
    else
    {
        return false;
    }
    // FTYPE(1) SHORT(5) CPF(1) NBLKS(7) FSIZE(14) AMODE(6) SFREQ(4) RATE(5)
    // MIX(1) DYNF(1) TIMEF(1) AUXF(1) HDCD(1) EXT_AUDIO_ID(3) EXT_AUDIO(1)
    // ASPF(1) LFF(2)
    BitReader bits(words + 4, kSize - 4);
    bits.Skip(7);
    blocks = static_cast<uint8_t>(bits.Bits(7) + 1);
    frameSize = bits.Bits(14) + 1;
    amode = static_cast<uint8_t>(bits.Bits(6));
    sfreq = static_cast<uint8_t>(bits.Bits(4));
    rateIndex = static_cast<uint8_t>(bits.Bits(5));
    bits.Skip(10);
    lff = static_cast<uint8_t>(bits.Bits(2));
    sampleRate = kRates[sfreq];
    return bits.Ok() && blocks >= 6 && frameSize >= 96 && sampleRate != 0 && lff != 3;
}

uint16_t DtsHeader::Channels() const
{
    if (amode >= 16)
        return 0;
    return static_cast<uint16_t>(kChannels[amode] + (lff != 0 ? 1 : 0));
}

uint32_t DtsHeader::NominalBitrate() const
{
    return kBitrates[rateIndex & 31];
}

bool DtsHeader::SameStream(const DtsHeader& other) const
{
    return littleEndian == other.littleEndian && sfreq == other.sfreq && amode == other.amode && lff == other.lff &&
           blocks == other.blocks;
}
