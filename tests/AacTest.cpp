// ADTS AAC streams: ffmpeg's files (tests/data/make-aac.sh), and the same
// frames moved, cut, damaged and repeated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/codecs/AdtsHeader.h"
#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
const char* const kStereo = "aac/lc-stereo-48000.aac";

std::string Fixture(const char* name)
{
    return TestFiles::ReadFile(TestFiles::Data(name));
}

// Where each frame of a stream that starts at 0 begins.
std::vector<size_t> FrameStarts(const std::string& bytes)
{
    std::vector<size_t> starts;
    AdtsHeader header;
    for (size_t at = 0; at + AdtsHeader::kSize <= bytes.size() &&
                        header.Parse(reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at);
         at += header.frameLength)
        starts.push_back(at);
    return starts;
}

std::string Record(const char* audio)
{
    return std::string("type=AAC Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\naudio=") + audio;
}
}

// Checked against ffprobe: 1.536 s at 64.9 kbit/s, and 2.647 s at 25.5
// kbit/s (25.7 with the ID3v2 tag counted); mediainfo gives neither for an
// ADTS file. Both name the profile "LC".
TEST(AacFixtures, RecordsMatchTheFiles)
{
    const struct
    {
        const char* file;
        const char* audio;
    } cases[] = {
        {kStereo, "[AAC LC (0x00FF)] 2ch 48000Hz 65kbps 2s"},
        {"aac/lc-mono-22050-id3.aac", "[AAC LC (0x00FF)] 1ch 22050Hz 26kbps 3s"},
        // MPEG-2 AAC (ID bit 1): 123 frames of 1024 samples at 96 kHz,
        // 1.312 s and 131.8 kbit/s (ffprobe estimates 1.349 s and 128.3
        // kbit/s from the first frames' bitrate; mediainfo gives neither).
        {"aac/mpeg2-lc-stereo-96000.aac", "[AAC LC (0x00FF)] 2ch 96000Hz 132kbps 1s"},
        {"aac/main-mono-8000.aac", "[AAC Main (0x00FF)] 1ch 8000Hz 17kbps 3s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        bool recognised = false;
        EXPECT_EQ(Record(c.audio), StreamChecks::FixtureRecord(c.file, recognised));
        EXPECT_TRUE(recognised);
    }
}

TEST(AacSearch, FirstFrameConfirmedByTheStream)
{
    const std::string bytes = Fixture(kStereo);
    const std::vector<size_t> starts = FrameStarts(bytes);
    ASSERT_LT(40u, starts.size());
    // Cut inside the first frame: the search finds the second, four frames
    // confirm it, and the length counts from there.
    const StreamChecks::Outcome midFrame = StreamChecks::Run(bytes.substr(50));
    ASSERT_TRUE(midFrame.recognised);
    EXPECT_STREQ("AAC Audio", midFrame.info->GetType());
    // Behind 12288 bytes of junk: found; one more, not searched.
    EXPECT_TRUE(StreamChecks::Run(std::string(12287, 'x') + bytes).recognised);
    EXPECT_FALSE(StreamChecks::Run(std::string(12289, 'x') + bytes).recognised);
    // Behind junk, a header and three frames are not enough; four are.
    const std::string junk(100, '\0');
    EXPECT_FALSE(StreamChecks::Run(junk + bytes.substr(0, starts[4]) + junk).recognised);
    EXPECT_TRUE(StreamChecks::Run(junk + bytes.substr(0, starts[4] + AdtsHeader::kSize) + junk).recognised);
    // At the start, two frames are: or one that is the whole file.
    EXPECT_TRUE(StreamChecks::Run(bytes.substr(0, starts[1] + AdtsHeader::kSize)).recognised);
    EXPECT_TRUE(StreamChecks::Run(bytes.substr(0, starts[1])).recognised);
    EXPECT_FALSE(StreamChecks::Run(bytes.substr(0, starts[1]) + junk).recognised);
    // A frame whose follower changes the channel configuration.
    std::string changed = bytes.substr(0, starts[3]);
    changed[starts[1] + 3] = static_cast<char>(changed[starts[1] + 3] ^ 0x40);
    EXPECT_FALSE(StreamChecks::Run(junk + changed).recognised);
}

TEST(AacDamage, CutAtEveryLength)
{
    const std::string bytes = Fixture(kStereo);
    const std::vector<size_t> starts = FrameStarts(bytes);
    const StreamChecks::Outcome whole = StreamChecks::Run(bytes);
    for (size_t n = 0; n <= bytes.size(); n += n < 2000 ? 1 : 97)
    {
        const StreamChecks::Outcome cut = StreamChecks::Run(bytes.substr(0, n));
        // The first frame and the second's header, or the first alone.
        const bool expected = n >= starts[1] + AdtsHeader::kSize || n == starts[1];
        ASSERT_EQ(expected, cut.recognised) << n;
        if (!cut.recognised)
            continue;
        ASSERT_EQ(1u, cut.info->GetAudioTrackCount()) << n;
        EXPECT_EQ(2u, cut.info->GetAudioChannels(0)) << n;
        EXPECT_EQ(48000u, cut.info->GetAudioSampleRate(0)) << n;
        EXPECT_LE(cut.info->GetAudioDuration(0), whole.info->GetAudioDuration(0)) << n;
    }
}

TEST(AacDamage, FlippedBytesOfTheFirstFrames)
{
    const std::string bytes = Fixture(kStereo).substr(0, 3000);
    const size_t recognised = StreamChecks::FlipEachByte(bytes, 800, [](size_t at, const StreamChecks::Outcome& run) {
        ASSERT_EQ(1u, run.info->GetAudioTrackCount()) << at;
        EXPECT_GE(48000u, run.info->GetAudioSampleRate(0)) << at;
    });
    // Most bytes are audio data; a broken first header moves the search on.
    EXPECT_LT(600u, recognised);
}

TEST(AacLong, LengthOfAStreamLongerThanTheWalk)
{
    // The fixture's whole frames over and over, 3 MiB and 5 GiB: the
    // first megabyte is walked and the rest taken in proportion, reading
    // no more of the larger one.
    const std::string bytes = Fixture(kStereo);
    const std::vector<size_t> starts = FrameStarts(bytes);
    const std::string frames = bytes.substr(0, starts.back());
    const double secondsPerByte = (starts.size() - 1) * 1024.0 / 48000.0 / double(frames.size());
    for (uint64_t size : {uint64_t(3) << 20, uint64_t(5) << 30})
    {
        StreamChecks::RepeatingSource source("", frames, size);
        const StreamChecks::Outcome run = StreamChecks::Run(source);
        ASSERT_TRUE(run.recognised) << size;
        // An estimate: the frames walked vary in size.
        const double expected = double(size) * secondsPerByte;
        EXPECT_NEAR(expected, double(run.info->GetAudioDuration(0)), 1.0 + expected / 1000.0) << size;
        EXPECT_NEAR(8.0 / secondsPerByte / 1000.0, double(run.info->GetAudioBitrate(0)), 0.5) << size;
        // The head, the walk and little else.
        EXPECT_GT(uint64_t(3) << 20, source.bytesRead) << size;
    }
}
