// AMR and AMR-WB files, built frame by frame (Debian's ffmpeg has no AMR
// encoder): the magic, then one header byte a frame whose type gives the
// frame's size.
#include <gtest/gtest.h>

#include <string>

#include "tests/StreamChecks.h"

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
