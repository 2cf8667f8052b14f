// MPEG audio: real files from lame and ffmpeg, and crafted files where one
// header field shows the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <wx/filename.h>

#include "TestFiles.h"
#include "formats/CMp3.h"
#include "model/CMediaInfo.h"

namespace
{
struct Expected
{
    const char* file;
    const char* codec;
    unsigned channels;
    unsigned sampleRate;
    unsigned bitrate;
    unsigned duration;
};

// Durations are whole seconds of the audio bytes at the first frame's
// bitrate (CBR) or at the Xing average (VBR).
const Expected Fixtures[] = {
    {"l3-cbr128-stereo-id3.mp3", "MPEG1 Layer 3", 2, 44100, 128, 1},
    {"l3-cbr128-stereo-bare.mp3", "MPEG1 Layer 3", 2, 44100, 128, 1},
    {"l3-vbr-mono-xing.mp3", "MPEG1 Layer 3 (VBR)", 1, 44100, 36, 1},
    {"l3-vbr-stereo-id3v2.mp3", "MPEG1 Layer 3 (VBR)", 2, 44100, 37, 1},
    {"ffmpeg-vbr-mono.mp3", "MPEG1 Layer 3 (VBR)", 1, 44100, 35, 1},
    {"l3-mpeg2-22050-cbr32.mp3", "MPEG2 Layer 3", 2, 22050, 32, 1},
    {"l3-mpeg25-8000-mono.mp3", "MPEG2 Layer 3", 1, 8000, 16, 1},
    {"l3-mpeg25-8000-10s.mp3", "MPEG2 Layer 3", 1, 8000, 8, 10},
    {"l3-mpeg25-11025-stereo.mp3", "MPEG2 Layer 3", 2, 11025, 24, 1},
    {"l2-mpeg1-192-stereo.mp2", "MPEG1 Layer 2", 2, 44100, 192, 1},
    {"l2-mpeg2-64-stereo.mp2", "MPEG2 Layer 2", 2, 22050, 64, 1},
};

std::unique_ptr<CMediaInfo> AnalyseBytes(const std::string& bytes, bool& recognised)
{
    static int counter = 0;
    const std::string path = TestFiles::TempDir() + "/crafted" + std::to_string(counter++) + ".bin";
    TestFiles::WriteFile(path, bytes);
    CMediaInfo* info = nullptr;
    recognised = TestFiles::Analyse(path, info);
    return std::unique_ptr<CMediaInfo>(info);
}

std::string BigEndian(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo.
const std::string StereoHeader("\xFF\xFB\x90\x64", 4);
// The same in single-channel mode.
const std::string MonoHeader("\xFF\xFB\x90\xC4", 4);

// A frame header at offset, a Xing header (when flags >= 0) where the side
// information ends, the file padded to length, "TAG" in the last 128 bytes
// when asked.
std::string Crafted(size_t offset, const std::string& header, int flags, uint32_t frames, uint32_t bytes,
                    size_t length, bool id3v1)
{
    std::string file(offset, '\0');
    file += header;
    const bool mono = (static_cast<unsigned char>(header[3]) >> 6) == 3;
    file += std::string(mono ? 17 : 32, '\0');
    if (flags >= 0)
    {
        file += "Xing" + BigEndian(uint32_t(flags));
        if (flags & 1)
            file += BigEndian(frames);
        if (flags & 2)
            file += BigEndian(bytes);
        if (flags & 4)
            file += std::string(100, '\x01');
        if (flags & 8)
            file += BigEndian(50);
    }
    file.resize(length, '\0');
    if (id3v1)
        file.replace(length - 128, 3, "TAG");
    return file;
}
}

TEST(Mp3, RealFilesFromIndependentEncoders)
{
    for (const Expected& e : Fixtures)
    {
        SCOPED_TRACE(e.file);
        CMediaInfo* raw = nullptr;
        ASSERT_TRUE(TestFiles::Analyse(TestFiles::Data(std::string("mp3/") + e.file), raw));
        std::unique_ptr<CMediaInfo> info(raw);
        EXPECT_STREQ("MPEG Audio", info->GetType());
        EXPECT_EQ(0u, info->GetDuration());
        ASSERT_EQ(1u, info->GetAudioTrackCount());
        EXPECT_STREQ(e.codec, info->GetAudioCodec(0));
        EXPECT_EQ(e.channels, info->GetAudioChannels(0));
        EXPECT_EQ(e.sampleRate, info->GetAudioSampleRate(0));
        EXPECT_EQ(e.bitrate, info->GetAudioBitrate(0));
        EXPECT_EQ(e.duration, info->GetAudioDuration(0));
    }
}

TEST(Mp3, FrameHeaderTest)
{
    struct Case
    {
        const char* bytes;
        bool accepted;
    } cases[] = {
        {"\xFF\xFB\x90\x64", true},   // MPEG-1 Layer III 128 kbit/s 44100 Hz
        {"\xFF\xFB\xF0\x64", false},  // bitrate index 15
        {"\xFF\xFB\x9C\x64", false},  // sampling frequency index 3
        {"\xFF\xEB\x90\x64", false},  // version bits 1 (reserved)
        {"\xFF\xF9\x90\x64", false},  // layer bits 0 (reserved)
        {"\xFF\xE2\x00\x00", true},   // MPEG-2.5 Layer III, free format
        {"\xFE\xFB\x90\x64", false},  // no sync
        {"\xFF\xDB\x90\x64", false},  // third sync bit clear
        {"\xFF\xFD\x90\x64", true},   // protection bit clear does not matter
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, CMp3::IsFrameHeader(reinterpret_cast<const unsigned char*>(c.bytes)))
            << std::hex << int(static_cast<unsigned char>(c.bytes[1]));
}

TEST(Mp3, SearchWindowBehindId3v2Tag)
{
    // Size bytes 00 00 02 01: 2*128 + 1 = 257, plus the 10-byte header.
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + std::string(257, 'x');
    struct Case
    {
        size_t gap;
        bool found;
    } cases[] = {{0, true}, {4096, true}, {4097, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        std::string file = id3 + std::string(c.gap, '\0') + StereoHeader;
        file.resize(file.size() + 2000, '\0');
        bool recognised = false;
        AnalyseBytes(file, recognised);
        EXPECT_EQ(c.found, recognised);
    }
    // Without a tag the window starts at 0: a header at 4096 is the last found.
    for (const Case& c : cases)
    {
        std::string file = std::string(c.gap, '\0') + StereoHeader + std::string(2000, '\0');
        bool recognised = false;
        AnalyseBytes(file, recognised);
        EXPECT_EQ(c.found, recognised) << c.gap;
    }
}

TEST(Mp3, ConstantBitrateDurationFromFileSize)
{
    // Audio bytes run from 4 bytes behind the Xing probe position (frame
    // start + 4 + 32) to the end, less an ID3v1 tag.
    const size_t length = 100 + 36 + 4 + 160000 + 128;
    bool recognised = false;
    auto info = AnalyseBytes(Crafted(100, StereoHeader, -1, 0, 0, length, true), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG1 Layer 3", info->GetAudioCodec(0));
    EXPECT_EQ(128u, info->GetAudioBitrate(0));
    EXPECT_EQ(10u, info->GetAudioDuration(0));  // 160000 * 8 / 128000

    // Without the tag the last 128 bytes count: 160128 * 8 / 128000 = 10.008.
    info = AnalyseBytes(Crafted(100, StereoHeader, -1, 0, 0, length, false), recognised);
    EXPECT_EQ(10u, info->GetAudioDuration(0));
    info = AnalyseBytes(Crafted(100, StereoHeader, -1, 0, 0, length - 128 - 1, false), recognised);
    EXPECT_EQ(9u, info->GetAudioDuration(0));
}

TEST(Mp3, XingHeaderFlagCombinations)
{
    struct Case
    {
        const char* name;
        const std::string& header;
        int flags;
        uint32_t frames;
        uint32_t bytes;
        size_t length;
        bool tag;
        unsigned bitrate;
        unsigned duration;
    } cases[] = {
        // 0.30625 * 5000000 / 10000 = 153.125; 40000000 / 153000 = 261.4
        {"frames and bytes", StereoHeader, 0x0F, 10000, 5000000, 4000, false, 153, 261},
        {"frames and bytes, mono probe", MonoHeader, 0x03, 10000, 5000000, 4000, true, 153, 261},
        // Measured bytes: 1000000 behind the frame count, TAG excluded.
        // 0.30625 * 1000000 / 3000 = 102.08; 8000000 / 102000 = 78.4
        {"frames only", StereoHeader, 0x01, 3000, 0, 4 + 32 + 12 + 1000000 + 128, true, 102, 78},
        // Frames estimated from the first bitrate: 306250 / 128 = 2392,
        // then 306250 / 2392 = 128.03; 8000000 / 128000 = 62.5
        {"neither", StereoHeader, 0x00, 0, 0, 4 + 32 + 8 + 1000000, false, 128, 62},
        // Byte count given, frames estimated: 0.30625 * 2000000 / 128 = 4785
        // frames, 612500 / 4785 = 128.0; 16000000 / 128000 = 125
        {"bytes only, with table and quality", StereoHeader, 0x0E, 0, 2000000, 5000, false, 128, 125},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = false;
        auto info = AnalyseBytes(Crafted(0, c.header, c.flags, c.frames, c.bytes, c.length, c.tag), recognised);
        ASSERT_TRUE(recognised);
        EXPECT_STREQ("MPEG1 Layer 3 (VBR)", info->GetAudioCodec(0));
        EXPECT_EQ(c.bitrate, info->GetAudioBitrate(0));
        EXPECT_EQ(c.duration, info->GetAudioDuration(0));
    }
}

TEST(Mp3, XingProbeSitsBehindTheSideInformation)
{
    // A stereo header whose "Xing" stands where mono side information ends
    // is not VBR, and the other way round.
    std::string stereo = Crafted(0, MonoHeader, 0x03, 10000, 5000000, 4000, false);
    stereo.replace(0, 4, StereoHeader);
    bool recognised = false;
    auto info = AnalyseBytes(stereo, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG1 Layer 3", info->GetAudioCodec(0));
}

TEST(Mp3, BadInputIsRejectedWithoutCrash)
{
    const std::string id3PastEnd = std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + StereoHeader;
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"three bytes", "\xFF\xFB\x90"},
        {"header but shorter than 128 bytes", StereoHeader + std::string(100, '\0')},
        {"truncated ID3v2 header", "ID3\x03"},
        {"ID3v2 size past the end", id3PastEnd + std::string(500, '\0')},
        {"file ends inside the Xing fields", Crafted(0, StereoHeader, 0x0F, 1, 1, 4 + 32 + 8 + 2, false)},
        {"no header at all", std::string(10000, 'a')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = true;
        auto info = AnalyseBytes(c.bytes, recognised);
        EXPECT_FALSE(recognised);
        EXPECT_EQ(0u, info->GetAudioTrackCount());
    }
}

TEST(Mp3, ZeroBitratesGiveZeroNotACrash)
{
    // Free format (bitrate index 0) has no table bitrate: CBR and the VBR
    // frame estimate both end at 0 kbit/s and 0 s.
    const std::string freeFormat("\xFF\xFB\x00\x64", 4);
    for (int flags : {-1, 0x00, 0x02})
    {
        SCOPED_TRACE(flags);
        bool recognised = false;
        auto info = AnalyseBytes(Crafted(0, freeFormat, flags, 0, 1000, 3000, false), recognised);
        ASSERT_TRUE(recognised);
        EXPECT_EQ(0u, info->GetAudioBitrate(0));
        EXPECT_EQ(0u, info->GetAudioDuration(0));
    }
    // A Xing frame count far above the bytes: the average truncates to 0.
    bool recognised = false;
    auto info = AnalyseBytes(Crafted(0, StereoHeader, 0x03, 4000000, 1000, 3000, false), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ(0u, info->GetAudioBitrate(0));
    EXPECT_EQ(0u, info->GetAudioDuration(0));
}

TEST(Mp3, TinyFileWithTagAndTableHasNoNegativeByteCount)
{
    // The table of contents and the ID3v1 tag overlap: the audio data
    // would start past the end of the file.
    bool recognised = false;
    auto info = AnalyseBytes(Crafted(0, StereoHeader, 0x04, 0, 0, 200, true), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ(0u, info->GetAudioDuration(0));
}

TEST(Mp3, ContentNotNameDecides)
{
    // Any file with FF E2 00 00 in its first 4097 bytes passes: MPEG-2.5
    // Layer III, free format.
    std::string bytes = "not audio at all" + std::string("\xFF\xE2\x00\x00", 4) + std::string(300, ' ');
    bool recognised = false;
    auto info = AnalyseBytes(bytes, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG2 Layer 3", info->GetAudioCodec(0));
    EXPECT_EQ(11025u, info->GetAudioSampleRate(0));
}
