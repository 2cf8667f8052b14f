#include "formats/codecs/Ac3Header.h"

#include "formats/codecs/BitReader.h"

namespace
{
// kbit/s by frmsizecod / 2.
const uint16_t kBitrates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
const uint32_t kRates[3] = {48000, 44100, 32000};
const uint32_t kHalfRates[3] = {24000, 22050, 16000};
// Full-bandwidth channels by acmod.
const uint16_t kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
const uint8_t kBlocks[4] = {1, 2, 3, 6};
}

bool Ac3Header::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || bytes[0] != 0x0B || bytes[1] != 0x77)
        return false;
    // bsid is the 5 bits behind byte 5 in both kinds of frame.
    bsid = static_cast<uint8_t>(bytes[5] >> 3);
    if (bsid > 16)
        return false;
    enhanced = bsid > 10;
    BitReader bits(bytes + 2, size - 2);
    if (!enhanced)
    {
        // crc1(16) fscod(2) frmsizecod(6) | bsid(5) bsmod(3) acmod(3), then
        // cmixlev(2) with three front channels, surmixlev(2) with a
        // surround channel, dsurmod(2) for 2/0, and lfeon(1).
        bits.Skip(16);
        fscod = static_cast<uint8_t>(bits.Bits(2));
        frmsizecod = static_cast<uint8_t>(bits.Bits(6));
        bits.Skip(8);
        acmod = static_cast<uint8_t>(bits.Bits(3));
        if ((acmod & 1) != 0 && acmod != 1)
            bits.Skip(2);
        if ((acmod & 4) != 0)
            bits.Skip(2);
        if (acmod == 2)
            bits.Skip(2);
        lfeon = bits.Flag();
        if (!bits.Ok() || fscod == 3 || frmsizecod >= 38)
            return false;
        // bsid 9 and 10 halve and quarter the rate, and the bitrate with it.
        const unsigned shift = bsid > 8 ? bsid - 8u : 0u;
        sampleRate = kRates[fscod] >> shift;
        bitrate = static_cast<uint32_t>(kBitrates[frmsizecod / 2]) >> shift;
        // 16-bit words: the bitrate's share of 1536 samples; at 44.1 kHz
        // the odd codes add one word of padding.
        const uint32_t words = static_cast<uint32_t>(kBitrates[frmsizecod / 2]) * 96000u / kRates[fscod] +
                               (fscod == 1 ? (frmsizecod & 1u) : 0u);
        frameSize = words * 2;
        return true;
    }
    // strmtyp(2) substreamid(3) frmsiz(11) fscod(2) fscod2 or numblkscod(2)
    // acmod(3) lfeon(1) | bsid(5)
    strmtyp = static_cast<uint8_t>(bits.Bits(2));
    substreamid = static_cast<uint8_t>(bits.Bits(3));
    frmsiz = static_cast<uint16_t>(bits.Bits(11));
    fscod = static_cast<uint8_t>(bits.Bits(2));
    const uint8_t next = static_cast<uint8_t>(bits.Bits(2));
    acmod = static_cast<uint8_t>(bits.Bits(3));
    lfeon = bits.Flag();
    if (!bits.Ok() || strmtyp == 3)
        return false;
    if (fscod == 3)
    {
        if (next == 3)
            return false;
        fscod2 = next;
        numblkscod = 3;
        sampleRate = kHalfRates[fscod2];
    }
    else
    {
        numblkscod = next;
        sampleRate = kRates[fscod];
    }
    frameSize = (frmsiz + 1u) * 2u;
    // The frame's bits over its duration.
    const uint64_t samples = SamplesPerFrame();
    bitrate = static_cast<uint32_t>((uint64_t(frameSize) * 8u * sampleRate + samples * 500u) / (samples * 1000u));
    return true;
}

uint16_t Ac3Header::Channels() const
{
    return static_cast<uint16_t>(kChannels[acmod & 7] + (lfeon ? 1 : 0));
}

uint32_t Ac3Header::SamplesPerFrame() const
{
    return enhanced ? 256u * kBlocks[numblkscod & 3] : 1536u;
}

bool Ac3Header::SameStream(const Ac3Header& other) const
{
    // The substreams of E-AC-3 (a dependent one adds channels) share the
    // rate only.
    if (enhanced || other.enhanced)
        return enhanced == other.enhanced && sampleRate == other.sampleRate;
    return sampleRate == other.sampleRate && acmod == other.acmod && lfeon == other.lfeon &&
           frmsizecod / 2 == other.frmsizecod / 2;
}
