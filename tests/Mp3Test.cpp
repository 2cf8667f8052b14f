// MPEG audio: real files from lame and ffmpeg, and crafted files where one
// header field shows the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "formats/mpeg/CMp3.h"
#include "model/CMediaInfo.h"
#include "model/Integrity.h"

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

// Durations are whole seconds (truncated): the frames that a Xing or Info
// tag counts, else the audio bytes at the first audio frame's bitrate. A
// VBR bitrate is the audio bytes (the tag's frame left out) over that
// length, as mediainfo gives it (34.6, 35.6, 34.3 and 33.5 kbit/s; ffprobe
// counts the tag's frame and ID3v2 tags in).
const Expected Fixtures[] = {
    {"l3-cbr128-stereo-id3.mp3", "MPEG1 Layer 3", 2, 44100, 128, 1},
    {"l3-cbr128-stereo-bare.mp3", "MPEG1 Layer 3", 2, 44100, 128, 1},
    {"l3-vbr-mono-xing.mp3", "MPEG1 Layer 3 (VBR)", 1, 44100, 35, 1},
    {"l3-vbr-stereo-id3v2.mp3", "MPEG1 Layer 3 (VBR)", 2, 44100, 36, 1},
    {"ffmpeg-vbr-mono.mp3", "MPEG1 Layer 3 (VBR)", 1, 44100, 34, 1},
    {"l3-vbr-new-xing.mp3", "MPEG1 Layer 3 (VBR)", 2, 44100, 34, 3},
    // The "Info" frame is written at 64 kbit/s in front of 128 kbit/s audio.
    {"ffmpeg-cbr128-info.mp3", "MPEG1 Layer 3", 2, 44100, 128, 1},
    {"l3-cbr96-info.mp3", "MPEG1 Layer 3", 2, 32000, 96, 1},
    // A 74-byte ID3v2 tag, then the 137-byte one of l3-vbr-stereo-id3v2.mp3.
    {"two-id3v2-tags.mp3", "MPEG1 Layer 3 (VBR)", 2, 44100, 36, 1},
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

// The record's audio entry, as TestFiles::Summary writes it.
std::string AudioLine(const CMediaInfo& info)
{
    const std::string summary = TestFiles::Summary(info);
    return summary.substr(summary.find('\n') + 1);
}

std::string BigEndian(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo.
const std::string StereoHeader("\xFF\xFB\x90\x64", 4);
// The same in single-channel mode.
const std::string MonoHeader("\xFF\xFB\x90\xC4", 4);

// 417 bytes: the frame length of both headers above.
const size_t FrameLength = 417;

// Frames of header from offset on, the file padded with zeros before it and
// cut at length; the first frame holds a Xing tag (when flags >= 0) where
// the side information ends, "TAG" opens the last 128 bytes when asked.
std::string Crafted(size_t offset, const std::string& header, int flags, uint32_t frames, uint32_t bytes,
                    size_t length, bool id3v1)
{
    std::string file(offset, '\0');
    std::string first = header;
    const bool mono = (static_cast<unsigned char>(header[3]) >> 6) == 3;
    first += std::string(mono ? 17 : 32, '\0');
    if (flags >= 0)
    {
        first += "Xing" + BigEndian(uint32_t(flags));
        if (flags & 1)
            first += BigEndian(frames);
        if (flags & 2)
            first += BigEndian(bytes);
        if (flags & 4)
            first += std::string(100, '\x01');
        if (flags & 8)
            first += BigEndian(50);
    }
    first.resize(FrameLength, '\0');
    file += first;
    std::string frame = header + std::string(FrameLength - 4, '\0');
    while (file.size() < length)
        file += frame;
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

TEST(Mp3, SearchBehindEveryId3v2TagUpTo64KiB)
{
    // Size bytes 00 00 02 01: 2*128 + 1 = 257, plus the 10-byte header.
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + std::string(257, 'x');
    struct Case
    {
        const char* name;
        std::string tags;
        size_t gap;
        bool found;
    } cases[] = {
        {"right behind the tag", id3, 0, true},
        {"4096 bytes behind", id3, 4096, true},
        {"4097 bytes behind", id3, 4097, true},
        {"last position of the search", id3, 65535, true},
        {"past the search", id3, 65536, false},
        {"behind two tags", id3 + id3, 0, true},
        {"no tag", "", 0, true},
        {"no tag, past the search", "", 65536, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = false;
        auto info = AnalyseBytes(c.tags + Crafted(c.gap, StereoHeader, -1, 0, 0, c.gap + 5 * FrameLength, false),
                                 recognised);
        EXPECT_EQ(c.found, recognised);
        if (c.found)
        {
            EXPECT_EQ("type=MPEG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                      "audio=[MPEG1 Layer 3] 2ch 44100Hz 128kbps 0s",
                      TestFiles::Summary(*info));
        }
    }
}

TEST(Mp3, StreamBehindFarLeadingGarbage)
{
    // A real file behind 100 KB of bytes that are no audio (a damaged tag,
    // a picture): found past the first 64 KiB by a run of 16 Layer III
    // frames that follow it. A short run, or Layer II frames, are not
    // believed that far.
    std::string garbage(100000, '\0');
    uint32_t state = 12345;
    for (char& c : garbage)
    {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const std::string real = TestFiles::ReadFile(TestFiles::Data("mp3/l3-vbr-new-xing.mp3"));
    const std::string layerTwo = TestFiles::ReadFile(TestFiles::Data("mp3/l2-mpeg1-192-stereo.mp2"));
    struct Case
    {
        const char* name;
        std::string bytes;
        bool found;
    } cases[] = {
        {"real file behind 100 KB", garbage + real, true},
        {"17 frames behind 100 KB", garbage + Crafted(0, StereoHeader, -1, 0, 0, 17 * FrameLength, false), true},
        {"16 frames behind 100 KB", garbage + Crafted(0, StereoHeader, -1, 0, 0, 16 * FrameLength, false), false},
        {"Layer II behind 100 KB", garbage + layerTwo, false},
        {"real file behind 300 KB", garbage + garbage + garbage + real, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = !c.found;
        auto info = AnalyseBytes(c.bytes, recognised);
        EXPECT_EQ(c.found, recognised);
        EXPECT_EQ(c.found ? 1u : 0u, info->GetAudioTrackCount());
    }
    bool recognised = false;
    auto info = AnalyseBytes(garbage + real, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ("audio=[MPEG1 Layer 3 (VBR)] 2ch 44100Hz 34kbps 3s", AudioLine(*info));
}

TEST(Mp3, HeaderThatTheStreamDoesNotConfirmIsPassedOver)
{
    // An MPEG-2 Layer III header at 10 (80 kbit/s, 22050 Hz) whose frame is
    // not followed by another: the stream at 100 decides.
    std::string bytes = Crafted(100, StereoHeader, -1, 0, 0, 100 + 5 * FrameLength, false);
    bytes.replace(10, 4, "\xFF\xF3\x90\x64");
    bool recognised = false;
    auto info = AnalyseBytes(bytes, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG1 Layer 3", info->GetAudioCodec(0));
    EXPECT_EQ(44100u, info->GetAudioSampleRate(0));
    EXPECT_EQ(128u, info->GetAudioBitrate(0));
}

TEST(Mp3, FramesThatAreNotTaken)
{
    // 48000 Hz behind 44100 Hz.
    const std::string otherRate = StereoHeader + std::string(FrameLength - 4, '\0') + "\xFF\xFB\x94\x64" +
                                  std::string(1000, '\0');
    std::string freeFormat;
    for (int i = 0; i < 4; ++i)
        freeFormat += std::string("\xFF\xFB\x00\x64", 4) + std::string(FrameLength - 4, '\0');
    // MPEG-1 Layer I at 44100 Hz switching between 288 kbit/s (312-byte
    // frames) and 320 kbit/s (348 bytes): Layer I keeps one bitrate.
    std::string layerOneSwitching;
    for (int i = 0; i < 4; ++i)
        layerOneSwitching += std::string("\xFF\xFF\x90\x00", 4) + std::string(312 - 4, '\0') +
                             std::string("\xFF\xFF\xA0\x00", 4) + std::string(348 - 4, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        // MPEG-2.5 Layer III, free format, in text.
        {"lone header in text", "not audio at all" + std::string("\xFF\xE2\x00\x00", 4) + std::string(300, ' ')},
        {"lone header in a frame's length of zeros", StereoHeader + std::string(2000, '\0')},
        {"next header of another sampling rate", otherRate},
        // No frame length: nothing to confirm it with.
        {"free format", freeFormat},
        {"one frame and a byte", StereoHeader + std::string(FrameLength - 4 + 1, '\0')},
        // Behind other bytes a header needs four frames after it.
        {"four frames behind other bytes", "text" + Crafted(0, StereoHeader, -1, 0, 0, 4 * FrameLength + 3, false)},
        {"a frame that ends the file behind other bytes", "text" + StereoHeader + std::string(FrameLength - 4, '\0')},
        // Reserved emphasis (b3 bits 1-0 = 2), as in the jump tables of
        // executables.
        {"reserved emphasis", Crafted(0, std::string("\xFF\xFB\x90\x66", 4), -1, 0, 0, 3 * FrameLength, false)},
        {"Layer I that switches bitrate", layerOneSwitching},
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

TEST(Mp3, FilesOfOtherFormatsAreNotSearched)
{
    // The same run of frames behind the signature of an executable, an
    // archive, compressed data or MPEG video is not taken; behind other
    // bytes it is.
    const std::string frames = Crafted(0, StereoHeader, -1, 0, 0, 5 * FrameLength, false);
    struct Case
    {
        std::string start;
        bool found;
    } cases[] = {
        {"\x7F" "ELF", false}, {"!<arch>\n", false}, {"MZ", false}, {std::string("\x1F\x8B\x08\x00", 4), false},
        {"PK\x03\x04", false}, {"%PDF", false}, {"Xcur", false}, {std::string("\xDE\x12\x04\x95", 4), false},
        {std::string("\0\0\1\xB3", 4), false}, {"\x7F" "ELG", true}, {"MY", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        bool recognised = !c.found;
        AnalyseBytes(c.start + frames, recognised);
        EXPECT_EQ(c.found, recognised);
    }
}

TEST(Mp3, VariableBitrateWithoutTagIsTheAverageOfItsFrames)
{
    // Six MPEG-1 Layer III frames at 44100 Hz, 128 and 160 kbit/s in turn
    // (417 and 522 bytes), then 50,000 bytes that are no frames: the
    // average is that of the frames, never the file's bytes over their
    // 0.16 s.
    std::string bytes;
    for (int i = 0; i < 3; ++i)
        bytes += std::string("\xFF\xFB\x90\x64", 4) + std::string(417 - 4, '\0') +
                 std::string("\xFF\xFB\xA0\x64", 4) + std::string(522 - 4, '\0');
    bytes += std::string(50000, '\x01');
    bool recognised = false;
    auto info = AnalyseBytes(bytes, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG1 Layer 3 (VBR)", info->GetAudioCodec(0));
    EXPECT_LE(128u, info->GetAudioBitrate(0));
    EXPECT_GE(160u, info->GetAudioBitrate(0));
}

TEST(Mp3, TextAndGzipWithFrameLikeBytesAreNotTaken)
{
    for (const char* name : {"text-with-ff-fb.txt", "gzip-data.gz"})
    {
        SCOPED_TRACE(name);
        CMediaInfo* raw = nullptr;
        EXPECT_FALSE(TestFiles::Analyse(TestFiles::Data(std::string("mp3/") + name), raw));
        delete raw;
    }
}

TEST(Mp3, FileOfOneFrame)
{
    // MPEG-2.5 Layer III, 8 kbit/s, 8000 Hz, mono: frames of 72 bytes.
    const std::string header("\xFF\xE3\x18\xC4", 4);
    const std::string frame = header + std::string(68, '\0');
    std::string tagged = frame + "TAG" + std::string(125, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        bool found;
    } cases[] = {
        {"one frame", frame, true},
        {"one frame and an ID3v1 tag", tagged, true},
        {"one frame cut short", frame.substr(0, 71), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = false;
        auto info = AnalyseBytes(c.bytes, recognised);
        ASSERT_EQ(c.found, recognised);
        if (c.found)
        {
            EXPECT_EQ("audio=[MPEG2 Layer 3] 1ch 8000Hz 8kbps 0s", AudioLine(*info));
        }
    }
}

TEST(Mp3, ConstantBitrateDurationFromFileSize)
{
    // Audio bytes run from the first frame's start to the end, less an
    // ID3v1 tag.
    const size_t length = 100 + 160000 + 128;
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
    // The tag's frame (417 bytes) holds no audio: it is left out of the
    // byte count and of the measured bytes.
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
        // 10000 * 1152 / 44100 = 261.2 s; 4999583 * 8 / 261.2 s = 153.1
        {"frames and bytes", StereoHeader, 0x0F, 10000, 5000000, 4000, false, 153, 261},
        {"frames and bytes, mono probe", MonoHeader, 0x03, 10000, 5000000, 4000, true, 153, 261},
        // Measured: 1000176 - 417 - 128 = 999631 bytes over 78.37 s = 102.04
        {"frames only", StereoHeader, 0x01, 3000, 0, 4 + 32 + 12 + 1000000 + 128, true, 102, 78},
        // No frame count: the first audio frame's bitrate, and the measured
        // bytes (999627) at that rate, 62.5 s.
        {"neither", StereoHeader, 0x00, 0, 0, 4 + 32 + 8 + 1000000, false, 128, 62},
        // 1999583 bytes at 128 kbit/s: 124.97 s.
        {"bytes only, with table and quality", StereoHeader, 0x0E, 0, 2000000, 5000, false, 128, 124},
        // 6891 frames are 180.01 s; 920000 bytes over them 40.9 kbit/s. A
        // bitrate truncated to 40 first would give 184 s.
        {"exact length, then the average", StereoHeader, 0x03, 6891, 920417, 5000, false, 41, 180},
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

TEST(Mp3, InfoTagInALowerBitrateFrame)
{
    // A constant-bitrate stream whose "Info" tag stands in a 64 kbit/s
    // frame (208 bytes) in front of 128 kbit/s audio: the audio's bitrate,
    // and the length of the 1000 frames the tag counts (26.1 s).
    std::string info = std::string("\xFF\xFB\x50\x64", 4) + std::string(32, '\0') + "Info" + BigEndian(0x03) +
                       BigEndian(1000) + BigEndian(208 + 1000 * 417);
    info.resize(208, '\0');
    bool recognised = false;
    auto record = AnalyseBytes(info + Crafted(0, StereoHeader, -1, 0, 0, 5 * FrameLength, false), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ("audio=[MPEG1 Layer 3] 2ch 44100Hz 128kbps 26s", AudioLine(*record));
}

TEST(Mp3, VbriTag)
{
    // Fraunhofer's tag, 32 bytes behind the header whatever the mode:
    // version 1, delay, quality, then bytes and frames. It confirms its
    // frame on its own. 2000 frames are 52.2 s; 1000000 bytes over them
    // 153.1 kbit/s.
    for (const std::string& header : {StereoHeader, MonoHeader})
    {
        std::string vbri = header + std::string(32, '\0') + "VBRI" + std::string("\x00\x01\x04\x60\x00\x4B", 6) +
                           BigEndian(1000417) + BigEndian(2000) + std::string(8, '\0');
        vbri.resize(FrameLength, '\0');
        // Frames run to the end of the file, cut short of the tag's bytes.
        vbri += Crafted(0, header, -1, 0, 0, 500, false);
        bool recognised = false;
        auto info = AnalyseBytes(vbri, recognised);
        ASSERT_TRUE(recognised);
        EXPECT_STREQ("MPEG1 Layer 3 (VBR)", info->GetAudioCodec(0));
        EXPECT_EQ(153u, info->GetAudioBitrate(0));
        EXPECT_EQ(52u, info->GetAudioDuration(0));
    }
}

TEST(Mp3, VariableBitrateWithoutTag)
{
    // 2000 frames at 128 and 160 kbit/s (417 and 522 bytes) in turn, and
    // no tag: the frames are counted, 2000 * 1152 / 44100 = 52.2 s, and
    // their 939000 bytes average 143.8 kbit/s over them.
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += StereoHeader + std::string(413, '\0') + "\xFF\xFB\xA0\x64" + std::string(518, '\0');
    bool recognised = false;
    auto info = AnalyseBytes(bytes, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ("audio=[MPEG1 Layer 3 (VBR)] 2ch 44100Hz 144kbps 52s", AudioLine(*info));
    // Past the first MiB the count is estimated from the frames walked.
    std::string longer;
    for (int i = 0; i < 4; ++i)
        longer += bytes;
    info = AnalyseBytes(longer, recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ("audio=[MPEG1 Layer 3 (VBR)] 2ch 44100Hz 144kbps 208s", AudioLine(*info));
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

TEST(Mp3, XingCountsAreBelievedOnlyWhenTheFileHoldsThem)
{
    // Behind the tag's frame (417 bytes) come frames of 417 bytes at
    // 128 kbit/s, 26.1 ms each. A tag is believed when its byte count is
    // within a few percent of the bytes behind its frame, or when the
    // frames run to the end of a file shorter than the count (cut: the
    // integrity says so). Otherwise the frames that are there count.
    const std::string junk(8000, '\x01');
    struct Case
    {
        const char* name;
        std::string bytes;
        unsigned bitrate;
        unsigned duration;
        bool cut;
        uint64_t missing;
        uint64_t junkAfter;
    } cases[] = {
        // 20 frames (0.52 s) then 8000 bytes that are no frames, under a
        // tag of 30 min: the 20 frames.
        {"frames then junk", Crafted(0, StereoHeader, 0x03, 70000, 20000000, 21 * 417, false) + junk, 128, 0, false,
         0, 8000},
        // A tag of 0 frames and 2.9 MB over 4096 bytes of frames: the 8
        // whole frames.
        {"no frames declared", Crafted(0, StereoHeader, 0x03, 0, 2900000, 4096, false), 128, 0, false, 0, 0},
        // 4000000 frames (29 h) in 1000 bytes, in a file of 3000 bytes.
        {"frame count far above the bytes", Crafted(0, StereoHeader, 0x03, 4000000, 1000, 3000, false), 128, 0,
         false, 0, 0},
        // Frames alone: 100000 frames (43 min) cannot fit 10000 bytes even at
        // 8 kbit/s (10 s).
        {"frame count alone far above the bytes", Crafted(0, StereoHeader, 0x01, 100000, 0, 10417, false), 128, 0,
         false, 0, 0},
        // 4 GiB for one frame: no stream averages that much, cut or not.
        {"counts that disagree", Crafted(0, StereoHeader, 0x03, 1, 0xFFFFFFFF, 4000, false), 128, 0, false, 0, 0},
        // A whole file: 1000 frames of 417 bytes (26.1 s), the byte count
        // 2 % off and believed: 408660 bytes over them, 125.2 kbit/s.
        {"whole file", Crafted(0, StereoHeader, 0x03, 1000, 417 + 408660, 417 + 1000 * 417, false), 125, 26, false, 0,
         0},
        // The frames run to the end of a file cut at 4000 bytes: the tag
        // stands for the stream, 4996000 bytes of which are missing.
        {"cut file", Crafted(0, StereoHeader, 0x03, 10000, 5000000, 4000, false), 153, 261, true, 4996000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = false;
        auto info = AnalyseBytes(c.bytes, recognised);
        ASSERT_TRUE(recognised);
        EXPECT_STREQ("MPEG1 Layer 3 (VBR)", info->GetAudioCodec(0));
        EXPECT_EQ(c.bitrate, info->GetAudioBitrate(0));
        EXPECT_EQ(c.duration, info->GetAudioDuration(0));
        const Integrity& integrity = info->GetIntegrity();
        EXPECT_EQ(c.cut, integrity.IsCut());
        EXPECT_EQ(c.missing, integrity.BytesMissing());
        EXPECT_EQ(c.junkAfter != 0, integrity.HasJunkAfter());
        EXPECT_EQ(c.junkAfter, integrity.BytesAfter());
    }
}

TEST(Mp3, WholeFramesBehindZeroPadding)
{
    // MPEG-2.5 Layer III, 8 kbit/s, 8000 Hz, mono: frames of 72 bytes.
    // Zero bytes in front of the stream are padding: one or two whole
    // frames that end the file (or stand before an ID3v1 tag) are taken
    // behind them as at the start. Behind other bytes they are not.
    const std::string frame = std::string("\xFF\xE3\x18\xC4", 4) + std::string(68, '\0');
    const std::string tag = "TAG" + std::string(125, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        bool found;
    } cases[] = {
        {"one frame behind 1000 zeros", std::string(1000, '\0') + frame, true},
        {"two frames behind 3 zeros, then an ID3v1 tag", std::string(3, '\0') + frame + frame + tag, true},
        {"one frame behind text", std::string(1000, ' ') + frame, false},
        {"one frame behind zeros and a byte", std::string(999, '\0') + "\x01" + frame, false},
        {"one frame behind zeros, cut", std::string(1000, '\0') + frame.substr(0, 71), false},
        {"one frame and a byte behind zeros", std::string(1000, '\0') + frame + "\x01", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool recognised = !c.found;
        auto info = AnalyseBytes(c.bytes, recognised);
        ASSERT_EQ(c.found, recognised);
        if (c.found)
        {
            EXPECT_EQ("audio=[MPEG2 Layer 3] 1ch 8000Hz 8kbps 0s", AudioLine(*info));
        }
    }
}

TEST(Mp3, TinyFileWithTagAndTableHasNoNegativeByteCount)
{
    // The tag's frame reaches past the end of the file: no audio data then.
    bool recognised = false;
    auto info = AnalyseBytes(Crafted(0, StereoHeader, 0x04, 0, 0, 200, true), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ(0u, info->GetAudioDuration(0));
}

TEST(Mp3, ContentNotNameDecides)
{
    // A stream of frames in a file whose name says nothing of audio.
    bool recognised = false;
    auto info = AnalyseBytes(Crafted(16, StereoHeader, -1, 0, 0, 16 + 5 * FrameLength, false), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_STREQ("MPEG1 Layer 3", info->GetAudioCodec(0));
}
