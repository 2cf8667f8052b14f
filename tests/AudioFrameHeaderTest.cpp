// Frame headers of elementary audio streams, from the first bytes of
// streams that ffmpeg wrote and from single fields changed by hand.
#include <gtest/gtest.h>

#include <string>

#include "formats/codecs/Ac3Header.h"
#include "formats/codecs/AdtsHeader.h"
#include "formats/codecs/AudioFrameBitrate.h"
#include "formats/codecs/DtsHeader.h"
#include "formats/codecs/DtsSubstreamHeader.h"

namespace
{
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// ffmpeg's AAC encoder, stereo 48 kHz, -f adts: a 135-byte frame.
const std::string kAdts("\xFF\xF1\x4C\x80\x10\xFF\xFC", 7);
// ffmpeg's AC-3 encoder, 96 kbit/s stereo 48 kHz.
const std::string kAc3("\x0B\x77\x97\xF2\x0C\x40\x43\xE1", 8);
// ffmpeg's E-AC-3 encoder, 64 kbit/s mono 44.1 kHz.
const std::string kEac3("\x0B\x77\x00\x8A\x72\x87\xC0\x00", 8);
// ffmpeg's DTS encoder, 96 kbit/s mono 32 kHz: 16 blocks, 192-byte frames.
const std::string kDts("\x7F\xFE\x80\x01\xFC\x3C\x0B\xF0\x0C\x60\x01\x38", 12);

std::string With(std::string bytes, size_t at, unsigned char value)
{
    bytes[at] = static_cast<char>(value);
    return bytes;
}
}

TEST(AdtsHeader, FieldsOfARealFrame)
{
    AdtsHeader h;
    ASSERT_TRUE(h.Parse(Bytes(kAdts), kAdts.size()));
    EXPECT_FALSE(h.mpeg2);
    EXPECT_TRUE(h.protectionAbsent);
    EXPECT_STREQ("AAC LC", h.ProfileName());
    EXPECT_EQ(48000u, h.SampleRate());
    EXPECT_EQ(2u, h.Channels());
    EXPECT_EQ(135u, h.frameLength);
    EXPECT_EQ(0x7FFu, h.bufferFullness);
    EXPECT_EQ(1024u, h.SamplesPerFrame());
    EXPECT_EQ(7u, h.HeaderLength());

    // HE-AAC v1 from another encoder: MPEG-2, LC core at 22050 Hz (index
    // 7), mono, CRC present, 371 bytes, four raw blocks.
    const std::string other("\xFF\xF8\x5C\x40\x2E\x7F\xFF", 7);
    ASSERT_TRUE(h.Parse(Bytes(other), other.size()));
    EXPECT_TRUE(h.mpeg2);
    EXPECT_FALSE(h.protectionAbsent);
    EXPECT_EQ(9u, h.HeaderLength());
    EXPECT_EQ(22050u, h.SampleRate());
    EXPECT_EQ(1u, h.Channels());
    EXPECT_EQ(371u, h.frameLength);
    EXPECT_EQ(4u, h.rawBlocks);
    EXPECT_EQ(4096u, h.SamplesPerFrame());
    EXPECT_FALSE(h.SameStream(AdtsHeader()));
}

TEST(AdtsHeader, RejectedHeaders)
{
    const struct
    {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"cut short", kAdts.substr(0, 6)},
        {"no sync", With(kAdts, 1, 0xE1)},
        {"layer bits set (MPEG audio)", With(kAdts, 1, 0xFB)},
        {"rate index 13", With(kAdts, 2, 0x74)},
        {"rate index 15", With(kAdts, 2, 0x7C)},
        // Length 6: shorter than its own header.
        {"frame shorter than the header", With(With(kAdts, 4, 0x00), 5, 0xDF)},
    };
    for (const auto& c : cases)
    {
        AdtsHeader h;
        EXPECT_FALSE(h.Parse(Bytes(c.bytes), c.bytes.size())) << c.why;
    }
}

TEST(Ac3Header, AC3AndEAC3)
{
    Ac3Header h;
    ASSERT_TRUE(h.Parse(Bytes(kAc3), kAc3.size()));
    EXPECT_FALSE(h.enhanced);
    EXPECT_EQ(8u, h.bsid);
    EXPECT_EQ(48000u, h.sampleRate);
    EXPECT_EQ(96u, h.bitrate);
    EXPECT_EQ(384u, h.frameSize);
    EXPECT_EQ(2u, h.acmod);
    EXPECT_FALSE(h.lfeon);
    EXPECT_EQ(2u, h.Channels());
    EXPECT_EQ(1536u, h.SamplesPerFrame());

    Ac3Header e;
    ASSERT_TRUE(e.Parse(Bytes(kEac3), kEac3.size()));
    EXPECT_TRUE(e.enhanced);
    EXPECT_EQ(16u, e.bsid);
    EXPECT_EQ(0u, e.strmtyp);
    EXPECT_EQ(278u, e.frameSize);
    EXPECT_EQ(44100u, e.sampleRate);
    EXPECT_EQ(1536u, e.SamplesPerFrame());
    EXPECT_EQ(1u, e.Channels());
    // 278 bytes per 1536 samples at 44.1 kHz: 63.85 kbit/s.
    EXPECT_EQ(64u, e.bitrate);
    EXPECT_FALSE(h.SameStream(e));
}

TEST(Ac3Header, RatesSizesAndChannelsOfEveryCode)
{
    // AC-3 at 44.1 kHz: the odd frame size codes carry a padding word.
    // 5.1 is acmod 7 with every mix level field present, then lfeon.
    const struct
    {
        std::string bytes;
        uint32_t rate, kbps, size;
        uint16_t channels;
    } cases[] = {
        {With(kAc3, 4, 0x40 | 0x00), 44100, 32, 138, 2},
        {With(kAc3, 4, 0x40 | 0x01), 44100, 32, 140, 2},
        {With(kAc3, 4, 0x40 | 0x25), 44100, 640, 2788, 2},
        {With(kAc3, 4, 0x80 | 0x1C), 32000, 384, 2304, 2},
        // acmod 7 (3/2), cmixlev, surmixlev, then lfeon set.
        {With(With(kAc3, 6, 0xE0 | 0x02), 7, 0x00), 48000, 96, 384, 5},
        {With(With(kAc3, 6, 0xE0 | 0x01), 7, 0x00), 48000, 96, 384, 6},
        // acmod 0 (1+1): two channels.
        {With(kAc3, 6, 0x00), 48000, 96, 384, 2},
        // bsid 9: half the rate and the bitrate.
        {With(kAc3, 5, 0x48), 24000, 48, 384, 2},
        // E-AC-3 with fscod 3: fscod2 0 (24 kHz), six blocks, acmod 7 + LFE.
        {With(kEac3, 4, 0xC0 | 0x0F), 24000, 35, 278, 6},
    };
    for (const auto& c : cases)
    {
        Ac3Header h;
        ASSERT_TRUE(h.Parse(Bytes(c.bytes), c.bytes.size())) << c.rate << " " << c.kbps;
        EXPECT_EQ(c.rate, h.sampleRate);
        EXPECT_EQ(c.kbps, h.bitrate);
        EXPECT_EQ(c.size, h.frameSize);
        EXPECT_EQ(c.channels, h.Channels());
    }
    // E-AC-3 with one block: 256 samples.
    Ac3Header one;
    ASSERT_TRUE(one.Parse(Bytes(With(kEac3, 4, 0x42)), kEac3.size()));
    EXPECT_EQ(256u, one.SamplesPerFrame());
}

TEST(Ac3Header, RejectedHeaders)
{
    const struct
    {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"cut short", kAc3.substr(0, 7)},
        {"no sync", With(kAc3, 1, 0x78)},
        {"fscod 3", With(kAc3, 4, 0xC0 | 0x0C)},
        {"frmsizecod 38", With(kAc3, 4, 0x26)},
        {"bsid 17", With(kAc3, 5, 0x88)},
        {"E-AC-3 stream type 3", With(kEac3, 2, 0xC0)},
        {"E-AC-3 fscod and fscod2 3", With(kEac3, 4, 0xF2)},
    };
    for (const auto& c : cases)
    {
        Ac3Header h;
        EXPECT_FALSE(h.Parse(Bytes(c.bytes), c.bytes.size())) << c.why;
    }
}

TEST(Ac3Header, FrameBitrateOfContainersIsAc3Only)
{
    // Matroska blocks: AC-3 up to bsid 8 only; a block of six bytes has
    // all that the bitrate needs.
    EXPECT_EQ(96u, AudioFrameBitrate::Ac3(Bytes(kAc3), 6));
    EXPECT_EQ(0u, AudioFrameBitrate::Ac3(Bytes(kAc3), 5));
    EXPECT_EQ(0u, AudioFrameBitrate::Ac3(Bytes(kEac3), kEac3.size()));
    EXPECT_EQ(0u, AudioFrameBitrate::Ac3(Bytes(With(kAc3, 5, 0x48)), kAc3.size()));
}

TEST(DtsHeader, CoreFrameInBothByteOrders)
{
    std::string little = kDts;
    for (size_t i = 0; i < little.size(); i += 2)
        std::swap(little[i], little[i + 1]);
    for (bool swapped : {false, true})
    {
        const std::string& bytes = swapped ? little : kDts;
        DtsHeader h;
        ASSERT_TRUE(h.Parse(Bytes(bytes), bytes.size()));
        EXPECT_EQ(swapped, h.littleEndian);
        EXPECT_EQ(192u, h.frameSize);
        EXPECT_EQ(512u, h.SamplesPerFrame());
        EXPECT_EQ(32000u, h.sampleRate);
        EXPECT_EQ(96u, h.NominalBitrate());
        EXPECT_EQ(1u, h.Channels());
    }
    // AMODE 9 (5 channels), SFREQ 13 (48 kHz), RATE 22 (1411.2 kbit/s),
    // LFF 2: 5.1.
    std::string surround = kDts;
    surround[7] = static_cast<char>(0xF2);
    surround[8] = static_cast<char>(0x76);
    surround[9] = static_cast<char>(0xC0);
    surround[10] = static_cast<char>(0x05);
    DtsHeader h;
    ASSERT_TRUE(h.Parse(Bytes(surround), surround.size()));
    EXPECT_EQ(6u, h.Channels());
    EXPECT_EQ(48000u, h.sampleRate);
    EXPECT_EQ(1411u, h.NominalBitrate());
    DtsHeader mono;
    ASSERT_TRUE(mono.Parse(Bytes(kDts), kDts.size()));
    EXPECT_FALSE(mono.SameStream(h));
}

TEST(DtsHeader, RejectedHeaders)
{
    const struct
    {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"cut short", kDts.substr(0, 11)},
        {"no sync", With(kDts, 3, 0x02)},
        {"14-bit packing", std::string("\x1F\xFF\xE8\x00\x07\xF0\x0C\x60\x01\x38\x00\x00", 12)},
        {"five blocks", With(kDts, 5, 0x10)},
        {"frame of 95 bytes", With(With(kDts, 6, 0x05), 7, 0xE0)},
        {"sampling frequency code 0", With(kDts, 8, 0x00)},
        {"LFE flag 3", With(kDts, 10, 0x07)},
    };
    for (const auto& c : cases)
    {
        DtsHeader h;
        EXPECT_FALSE(h.Parse(Bytes(c.bytes), c.bytes.size())) << c.why;
    }
}

TEST(DtsSubstreamHeader, BothSizeWidths)
{
    // User bits, index 1, narrow sizes: header 0x1F + 1, substream 0x0FFF + 1.
    const std::string narrow("\x64\x58\x20\x25\x00\x43\xE1\xFF\xE0\x00", 10);
    DtsSubstreamHeader h;
    ASSERT_TRUE(h.Parse(Bytes(narrow), narrow.size()));
    EXPECT_EQ(1u, h.index);
    EXPECT_EQ(32u, h.headerSize);
    EXPECT_EQ(4096u, h.frameSize);
    // Index 0, wide sizes: header 0x02F + 1, substream 0x12345 + 1.
    const std::string wide("\x64\x58\x20\x25\x00\x20\x5E\x24\x68\xA0", 10);
    ASSERT_TRUE(h.Parse(Bytes(wide), wide.size()));
    EXPECT_EQ(0u, h.index);
    EXPECT_EQ(48u, h.headerSize);
    EXPECT_EQ(0x12346u, h.frameSize);
    EXPECT_FALSE(h.Parse(Bytes(wide), 9));
    EXPECT_FALSE(h.Parse(Bytes(With(wide, 0, 0x65)), wide.size()));
    // A substream smaller than its header.
    EXPECT_FALSE(h.Parse(Bytes(std::string("\x64\x58\x20\x25\x00\x03\xE0\x01\xE0\x00", 10)), 10));
}
