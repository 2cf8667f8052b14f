// AC-3 and E-AC-3 streams: ffmpeg's files (tests/data/make-ac3.sh), and the
// same frames moved, cut and damaged.
#include <gtest/gtest.h>

#include <string>

#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
std::string Record(const char* type, const char* audio)
{
    return std::string("type=") + type + " duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\naudio=" + audio;
}

// stereo-48000.ac3: frames of 384 bytes.
const size_t kFrame = 384;
}

// Checked against ffprobe and mediainfo, which agree: 1.504, 0.608 and
// 2.64 s of AC-3 at the nominal rate, 1.536 s of E-AC-3 at 63.85 kbit/s;
// channels 2, 6 (5.1) and 1.
TEST(Ac3Fixtures, RecordsMatchTheFiles)
{
    const struct
    {
        const char* file;
        const char* type;
        const char* audio;
    } cases[] = {
        {"ac3/stereo-48000.ac3", "AC-3 Audio", "[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s"},
        {"ac3/surround-48000.ac3", "AC-3 Audio", "[AC3 (0x2000)] 6ch 48000Hz 160kbps 1s"},
        {"ac3/stereo-32000.ac3", "AC-3 Audio", "[AC3 (0x2000)] 2ch 32000Hz 32kbps 3s"},
        {"ac3/mono-44100.eac3", "E-AC-3 Audio", "[E-AC-3] 1ch 44100Hz 64kbps 2s"},
        {"ac3/surround-48000.eac3", "E-AC-3 Audio", "[E-AC-3] 6ch 48000Hz 256kbps 1s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        bool recognised = false;
        EXPECT_EQ(Record(c.type, c.audio), StreamChecks::FixtureRecord(c.file, recognised));
        EXPECT_TRUE(recognised);
    }
}

TEST(Ac3Search, StreamsFoundWhereverTheyStart)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("ac3/stereo-48000.ac3"));
    const std::string whole = Record("AC-3 Audio", "[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s");
    // Behind an ID3v2 tag, behind other bytes: the same record.
    const std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0');
    for (const std::string& moved : {tag + bytes, std::string(1000, '\x0B') + bytes})
    {
        const StreamChecks::Outcome run = StreamChecks::Run(moved);
        ASSERT_TRUE(run.recognised);
        EXPECT_EQ(whole, run.Record());
    }
    // Cut inside a frame, as a stream taken out of a larger one: one frame
    // less, 1.472 s.
    EXPECT_EQ(Record("AC-3 Audio", "[AC3 (0x2000)] 2ch 48000Hz 96kbps 1s"),
              StreamChecks::Run(bytes.substr(100)).Record());
    // Frames that change the nominal bitrate, behind other bytes: no
    // stream (AC-3 keeps its rate).
    std::string changed = std::string(10, '\0') + bytes.substr(0, 6 * kFrame);
    for (size_t frame = 1; frame < 6; frame += 2)
        changed[10 + frame * kFrame + 4] = static_cast<char>(0x0E);
    EXPECT_FALSE(StreamChecks::Run(changed).recognised);
    // The E-AC-3 sync word begins AC-3 too: bsid tells them apart.
    EXPECT_STREQ("E-AC-3 Audio",
                 StreamChecks::Run(TestFiles::ReadFile(TestFiles::Data("ac3/mono-44100.eac3"))).info->GetType());
}

TEST(Ac3Damage, CutAndFlippedBytes)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("ac3/surround-48000.ac3"));
    const StreamChecks::Outcome whole = StreamChecks::Run(bytes);
    const size_t frame = 640;  // 160 kbit/s at 48 kHz
    for (size_t n = 0; n <= bytes.size(); n += n < 2000 ? 1 : 29)
    {
        const StreamChecks::Outcome cut = StreamChecks::Run(bytes.substr(0, n));
        // The first frame and the second's header, or the first alone.
        ASSERT_EQ(n >= frame + 8 || n == frame, cut.recognised) << n;
        if (cut.recognised)
        {
            EXPECT_EQ(6u, cut.info->GetAudioChannels(0)) << n;
            EXPECT_LE(cut.info->GetAudioDuration(0), whole.info->GetAudioDuration(0)) << n;
        }
    }
    const size_t recognised = StreamChecks::FlipEachByte(bytes, 2 * frame,
                                                         [](size_t at, const StreamChecks::Outcome& run) {
                                                             ASSERT_EQ(1u, run.info->GetAudioTrackCount()) << at;
                                                             EXPECT_GE(6u, run.info->GetAudioChannels(0)) << at;
                                                             EXPECT_GE(640u, run.info->GetAudioBitrate(0)) << at;
                                                         });
    EXPECT_LT(frame, recognised);
}
