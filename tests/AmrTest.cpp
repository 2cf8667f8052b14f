// AMR-NB files from sox's opencore encoder (tests/data/make-amr.sh), and
// AMR and AMR-WB files built frame by frame (Debian's ffmpeg has no AMR
// encoder, nothing in Debian encodes AMR-WB): the magic, then one header
// byte a frame whose type gives the frame's size.
#include <gtest/gtest.h>

#include <string>

#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
// A frame of type ft (header byte with the quality bit set), size bytes
// with the header.
std::string Frames(unsigned ft, size_t size, size_t count)
{
    std::string frame(size, '\x55');
    frame[0] = static_cast<char>(ft << 3 | 0x04);
    std::string frames;
    for (size_t i = 0; i < count; ++i)
        frames += frame;
    return frames;
}

std::string Record(const char* audio)
{
    return std::string("type=AMR Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\naudio=") + audio;
}
}

// Checked against mediainfo (3.5 s at 12.8 kbit/s for the first) and
// ffprobe (rate, channels, codec; it takes the length from the first
// frames' bitrate: 3.61 s, and 2.12 s where the frames turn to comfort
// noise).
TEST(Amr, LengthFromTheFramesTwentyMillisecondsEach)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* audio;
    } cases[] = {
        // 175 frames of 12.2 kbit/s: 32 bytes each, 3.5 s.
        {"12.2 kbit/s", "#!AMR\n" + Frames(7, 32, 175), "[AMR-NB] 1ch 8000Hz 13kbps 4s"},
        // 23.85 kbit/s, then comfort noise and no data: 150 frames, 3 s.
        {"wide band", "#!AMR-WB\n" + Frames(8, 61, 100) + Frames(9, 6, 20) + Frames(15, 1, 30),
         "[AMR-WB] 1ch 16000Hz 17kbps 3s"},
        // 4.75 kbit/s, 74 frames: 1.48 s.
        {"4.75 kbit/s", "#!AMR\n" + Frames(0, 13, 74), "[AMR-NB] 1ch 8000Hz 5kbps 1s"},
        {"magic alone", "#!AMR\n", "[AMR-NB] 1ch 8000Hz 0kbps 0s"},
        // A last frame cut short does not count.
        {"cut frame", "#!AMR\n" + Frames(7, 32, 25) + Frames(7, 32, 1).substr(0, 20), "[AMR-NB] 1ch 8000Hz 13kbps 1s"},
    };
    for (const auto& c : cases)
    {
        const StreamChecks::Outcome run = StreamChecks::Run(c.bytes);
        EXPECT_TRUE(run.recognised) << c.what;
        EXPECT_EQ(Record(c.audio), run.Record()) << c.what;
    }
    // The multichannel magic and others are not claimed.
    for (const char* other : {"#!AMR_MC1.0\n", "#!AMR-WB_MC1.0\n", "#!AM", "#!amr\n"})
    {
        const StreamChecks::Outcome run = StreamChecks::Run(std::string(other) + Frames(7, 32, 50));
        EXPECT_STRNE("AMR Audio", run.info->GetType()) << other;
    }
}

TEST(Amr, LongFileIsWalkedOverItsFirstMegabyteOnly)
{
    // An hour and more of 12.2 kbit/s: 5 GiB, a length in proportion.
    StreamChecks::RepeatingSource source("#!AMR\n", Frames(7, 32, 1), uint64_t(5) << 30);
    const StreamChecks::Outcome run = StreamChecks::Run(source);
    ASSERT_TRUE(run.recognised);
    EXPECT_EQ(Record("[AMR-NB] 1ch 8000Hz 13kbps 3355443s"), run.Record());
    EXPECT_GT(uint64_t(2) << 20, source.bytesRead);
}

// sox's files, checked against ffprobe and mediainfo: 2.3, 1.7 and 3.6 s
// (mediainfo; ffprobe 2.374 s for the first, from its first frames'
// bitrate), 8000 Hz mono, and the file's rate over its frames: 12.8, 5.2
// and 8.0 kbit/s (mediainfo; ffprobe 12.4, 5.2, 8.0), here in whole kbit/s.
// Cut anywhere, each keeps its rate and channels and lasts no longer;
// flipped in its first frames, what is still recognised is still AMR.
TEST(Amr, SoxFiles)
{
    const struct
    {
        const char* file;
        const char* audio;
    } cases[] = {
        {"amr/sox-mr122-2300ms.amr", "[AMR-NB] 1ch 8000Hz 13kbps 2s"},
        {"amr/sox-mr475-1700ms.amr", "[AMR-NB] 1ch 8000Hz 5kbps 2s"},
        {"amr/sox-mr795-3600ms.amr", "[AMR-NB] 1ch 8000Hz 8kbps 4s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        bool recognised = false;
        EXPECT_EQ(Record(c.audio), StreamChecks::FixtureRecord(c.file, recognised));
        EXPECT_TRUE(recognised);
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(c.file));
        const StreamChecks::Outcome whole = StreamChecks::Run(bytes);
        for (size_t n = 0; n < bytes.size(); ++n)
        {
            const StreamChecks::Outcome cut = StreamChecks::Run(bytes.substr(0, n));
            // The magic alone is an AMR file of no frames.
            ASSERT_EQ(n >= 6, cut.recognised) << "cut at " << n;
            if (!cut.recognised)
                continue;
            EXPECT_STREQ("AMR Audio", cut.info->GetType()) << "cut at " << n;
            EXPECT_EQ(8000u, cut.info->GetAudioSampleRate(0)) << "cut at " << n;
            EXPECT_EQ(1u, cut.info->GetAudioChannels(0)) << "cut at " << n;
            EXPECT_LE(cut.info->GetAudioDuration(0), whole.info->GetAudioDuration(0)) << "cut at " << n;
        }
        const size_t recognised_flips =
            StreamChecks::FlipEachByte(bytes, 200, [](size_t at, const StreamChecks::Outcome& run) {
                EXPECT_STREQ("AMR Audio", run.info->GetType()) << "flipped at " << at;
                ASSERT_EQ(1u, run.info->GetAudioTrackCount()) << "flipped at " << at;
                // One byte a frame of 20 ms at the least: no longer than that.
                EXPECT_GE(8u, run.info->GetAudioDuration(0)) << "flipped at " << at;
            });
        // The magic's bytes refuse the file, any other may change.
        EXPECT_EQ(200u - 6u, recognised_flips);
    }
}
