// DTS streams: ffmpeg's files (tests/data/make-dts.sh), the same frames in
// the other byte order, with DTS-HD substreams, cut and damaged.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/ByteString.h"
#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
std::string Record(const char* audio)
{
    return std::string("type=DTS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\naudio=") + audio;
}

// mono-32000.dts: 75 frames of 192 bytes, 512 samples each.
const size_t kFrame = 192;

std::string Mono()
{
    return TestFiles::ReadFile(TestFiles::Data("dts/mono-32000.dts"));
}
}

// Checked against ffprobe and mediainfo, which agree: 1.2 s mono at 32
// kHz, 96 kbit/s; 0.203 s of 5.1 at 48 kHz, 768 kbit/s.
TEST(DtsFixtures, RecordsMatchTheFiles)
{
    const struct
    {
        const char* file;
        const char* audio;
    } cases[] = {
        {"dts/mono-32000.dts", "[DTS (Dolby) (0x2001)] 1ch 32000Hz 96kbps 1s"},
        {"dts/surround-48000.dts", "[DTS (Dolby) (0x2001)] 6ch 48000Hz 768kbps 0s"},
        {"dts/stereo-44100.dts", "[DTS (Dolby) (0x2001)] 2ch 44100Hz 320kbps 0s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        bool recognised = false;
        EXPECT_EQ(Record(c.audio), StreamChecks::FixtureRecord(c.file, recognised));
        EXPECT_TRUE(recognised);
    }
}

TEST(DtsStreams, LittleEndianWordsAndDtsHdSubstreams)
{
    const std::string bytes = Mono();
    std::string swapped = bytes;
    for (size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(Record("[DTS (Dolby) (0x2001)] 1ch 32000Hz 96kbps 1s"), StreamChecks::Run(swapped).Record());

    // Behind every core frame a substream of 1000 bytes (narrow sizes):
    // the length stays the core's, the bitrate counts both.
    const std::string substream = std::string("\x64\x58\x20\x25\x00\x03\xE0\x7C\xE0\x00", 10) + std::string(990, '\0');
    std::string hd;
    for (size_t at = 0; at < bytes.size(); at += kFrame)
        hd += bytes.substr(at, kFrame) + substream;
    // 75 frames of 1192 bytes over 1.2 s: 596 kbit/s.
    EXPECT_EQ(Record("[DTS-HD (0x2001)] 1ch 32000Hz 596kbps 1s"), StreamChecks::Run(hd).Record());
    // A file whose substream is cut at the end is still DTS-HD.
    EXPECT_EQ(Record("[DTS-HD (0x2001)] 1ch 32000Hz 596kbps 1s"),
              StreamChecks::Run(hd.substr(0, hd.size() - 500)).Record());
}

TEST(DtsStreams, StreamChunkOfADtsHdFile)
{
    auto chunk = [](const std::string& name, const std::string& data) {
        return name + ByteString::Be64(data.size()) + data;
    };
    const std::string before = chunk("DTSHDHDR", std::string(64, '\0')) + chunk("FILEINFO", std::string(64, 'i'));
    const std::string after = chunk("BUILDVER", std::string(64, '\0'));
    const std::string mono = Record("[DTS (Dolby) (0x2001)] 1ch 32000Hz 96kbps 1s");
    // Checked against ffprobe and mediainfo: 1.207 s, 96 kbit/s.
    EXPECT_EQ(mono, StreamChecks::Run(before + chunk("STRMDATA", Mono()) + after).Record());
    // A stream chunk larger than the file ends with it.
    std::string cut = before + chunk("STRMDATA", Mono());
    cut.replace(before.size() + 8, 8, ByteString::Be64(uint64_t(1) << 62));
    EXPECT_EQ(mono, StreamChecks::Run(cut).Record());
    // No stream chunk, or one without frames: claimed, and nothing found,
    // not even MPEG audio frames.
    std::string mp3;
    for (int i = 0; i < 20; ++i)
        mp3 += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    for (const std::string& bytes : {before + after + mp3, before + chunk("STRMDATA", mp3)})
    {
        const StreamChecks::Outcome run = StreamChecks::Run(bytes);
        EXPECT_FALSE(run.recognised);
        EXPECT_STREQ("", run.info->GetType());
    }
}

TEST(DtsDamage, CutAndFlippedBytes)
{
    const std::string bytes = Mono();
    for (size_t n = 0; n <= bytes.size(); n += n < 3000 ? 1 : 37)
    {
        const StreamChecks::Outcome cut = StreamChecks::Run(bytes.substr(0, n));
        ASSERT_EQ(n >= kFrame + 12 || n == kFrame, cut.recognised) << n;
        if (cut.recognised)
        {
            // Whole frames only: 0.5 s takes 32 of them (0.512 s).
            EXPECT_EQ(Record("[DTS (Dolby) (0x2001)] 1ch 32000Hz 96kbps ") + (n >= 32 * kFrame ? "1s" : "0s"),
                      cut.Record())
                << n;
        }
    }
    const size_t recognised = StreamChecks::FlipEachByte(bytes, 3 * kFrame,
                                                         [](size_t at, const StreamChecks::Outcome& run) {
                                                             ASSERT_EQ(1u, run.info->GetAudioTrackCount()) << at;
                                                             EXPECT_GE(8u, run.info->GetAudioChannels(0)) << at;
                                                             EXPECT_GE(2u, run.info->GetAudioDuration(0)) << at;
                                                         });
    EXPECT_LT(2 * kFrame, recognised);
}
