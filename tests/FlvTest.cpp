// FLV files: ffmpeg's (tests/data/make-flv.sh), with their metadata renamed
// away, cut and damaged; script data and tags built by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "formats/flv/FlvMetaData.h"
#include "tests/ByteString.h"
#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Be16;
using ByteString::Be32;
using ByteString::Be64;

std::string Fixture(const char* name)
{
    return TestFiles::ReadFile(TestFiles::Data(std::string("flv/") + name));
}

// ---- AMF0 values ----
std::string Number(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return '\x00' + Be64(bits);
}
std::string Text(const std::string& text)
{
    return '\x02' + Be16(static_cast<uint16_t>(text.size())) + text;
}
std::string Name(const std::string& name)
{
    return Be16(static_cast<uint16_t>(name.size())) + name;
}
const std::string kEnd("\x00\x00\x09", 3);

// ---- tags ----
std::string Tag(uint8_t type, uint32_t timestamp, const std::string& data)
{
    const std::string size = Be32(static_cast<uint32_t>(data.size())).substr(1);
    const std::string time = Be32(timestamp << 8 | timestamp >> 24);
    return std::string(1, static_cast<char>(type)) + size + time.substr(0, 4) + std::string(3, '\0') + data +
           Be32(static_cast<uint32_t>(11 + data.size()));
}
const std::string kHeader("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13);

const std::string kNoVideo = "duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0";
}

// Checked against ffprobe and mediainfo. Durations are onMetaData's (ffprobe
// 2.05, 1.543, 1.008, 1.0, 2.523, 2.0, 0.5 s), or the last tag's time
// without it (0.983 s), the frame rate then H.264's timing information
// (25 fps, as ffprobe says; mediainfo gives none). Data rates are
// onMetaData's kbit/s of 1024 bits, as ffmpeg writes and ffprobe reads
// them (mediainfo counts 1000 bits: 31.25 kbit/s where both others say 32). The rates are the codecs' own: AAC's
// config (mediainfo says 2 channels for mono AAC, from the tag's sound type,
// which AAC always sets), Nellymoser's and Speex's fixed 16 kHz (mediainfo
// 5.5 and 11.025 kHz, from the tag's rate code, which those codecs ignore).
// Where ffmpeg's metadata states what its encoder ignored, both peers repeat
// it and the record does not: Nellymoser is 2 bits a sample (the file holds
// 4032 bytes of it in 1.008 s: 32 kbit/s, not the 128 of onMetaData), and a
// screen video of 200 kbit/s cannot fit in a file of 32 kbit/s (4000 bytes
// in 1 s), so the file's rate stands in for it.
TEST(FlvFixtures, RecordsMatchTheFiles)
{
    const struct
    {
        const char* file;
        std::string record;
    } cases[] = {
        {"flv1-mp3.flv",
         "type=FLV Video duration=2 64x48 fps=15.000 codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=40 "
         "subtitles=0\naudio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 22050Hz 32kbps 2s"},
        {"h264-aac.flv",
         "type=FLV Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=50 subtitles=0\n"
         "audio=[AAC LC (0x00FF)] 2ch 44100Hz 32kbps 2s"},
        {"h264-aac-no-metadata.flv",
         "type=FLV Video duration=1 70x38 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=0 subtitles=0\n"
         "audio=[AAC LC (0x00FF)] 2ch 44100Hz 0kbps 1s"},
        {"flv1-nellymoser.flv",
         "type=FLV Video duration=1 64x48 fps=10.000 codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=30 "
         "subtitles=0\naudio=[Nellymoser] 1ch 16000Hz 32kbps 1s"},
        {"screen.flv",
         "type=FLV Video duration=1 64x48 fps=10.000 codec=[Flash Screen Video (4CC : FSV1)] video=32 subtitles=0"},
        {"aac-mono.flv", "type=FLV Audio " + kNoVideo + "\naudio=[AAC LC (0x00FF)] 1ch 44100Hz 32kbps 3s"},
        {"speex.flv", "type=FLV Audio " + kNoVideo + "\naudio=[Speex (0xA109)] 1ch 16000Hz 28kbps 2s"},
        {"pcm.flv", "type=FLV Audio " + kNoVideo + "\naudio=[PCM (0x0001)] 1ch 11025Hz 176kbps 1s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        bool recognised = false;
        EXPECT_EQ(c.record, StreamChecks::FixtureRecord(std::string("flv/") + c.file, recognised));
        EXPECT_TRUE(recognised);
    }
}

TEST(FlvTags, PictureSizeFromTheFirstFrameWithoutMetadata)
{
    // onMetaData's names changed by one letter: the picture headers of
    // Sorenson H.263 and screen video give the size.
    for (const char* name : {"flv1-mp3.flv", "screen.flv"})
    {
        std::string bytes = Fixture(name);
        for (const char* field : {"width", "height"})
        {
            const size_t at = bytes.find(field);
            ASSERT_NE(std::string::npos, at) << name;
            bytes[at] = 'x';
        }
        const StreamChecks::Outcome run = StreamChecks::Run(bytes);
        ASSERT_TRUE(run.recognised) << name;
        EXPECT_EQ(64u, run.info->GetWidth()) << name;
        EXPECT_EQ(48u, run.info->GetHeight()) << name;
    }
}

TEST(FlvMetaData, ValuesAmongEveryKindOfAmfValue)
{
    // Values the reader must pass over, nested, before and between the
    // ones kept; an ECMA array whose count is wrong (only a hint).
    const std::string skipped = Name("title") + Text("essai") + Name("flags") + '\x01' + '\x01' + Name("none") +
                                '\x05' + Name("created") + '\x0B' + std::string(10, '\0') + Name("long") + '\x0C' +
                                Be32(3) + "abc" + Name("keyframes") + '\x03' + Name("times") + '\x0A' + Be32(2) +
                                Number(0) + Number(1) + Name("ref") + '\x07' + Be16(1) + kEnd;
    const std::string data = Text("onMetaData") + '\x08' + Be32(99) + Name("duration") + Number(61.5) + skipped +
                             Name("width") + Number(640) + Name("stereo") + '\x01' + '\x01' + Name("height") +
                             Number(-5) + kEnd;
    FlvMetaData meta;
    ASSERT_TRUE(meta.Parse(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    EXPECT_EQ(61.5, meta.duration.value_or(0));
    EXPECT_EQ(640, meta.width.value_or(0));
    EXPECT_TRUE(meta.stereo.value_or(false));
    EXPECT_FALSE(meta.height) << "a negative size is no value";

    // Cut anywhere: what was read before the cut stays, nothing else.
    const size_t durationEnd = data.find("duration") + 8 + 9;
    const size_t widthEnd = data.find("width") + 5 + 9;
    for (size_t n = 0; n < data.size(); ++n)
    {
        FlvMetaData cut;
        const bool parsed = cut.Parse(reinterpret_cast<const unsigned char*>(data.data()), n);
        EXPECT_EQ(n >= 13, parsed) << n;
        EXPECT_EQ(n >= durationEnd, cut.duration.has_value()) << n;
        EXPECT_EQ(n >= widthEnd, cut.width.has_value()) << n;
    }
    // Another script call, and objects nested past the reader's depth.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += Name("o") + '\x03';
    const std::string other = Text("onCuePoint") + '\x08' + Be32(1) + Name("duration") + Number(3) + kEnd;
    EXPECT_FALSE(meta.Parse(reinterpret_cast<const unsigned char*>(other.data()), other.size()));
    const std::string nested = Text("onMetaData") + '\x03' + deep + Name("duration") + Number(3);
    FlvMetaData deepMeta;
    EXPECT_TRUE(deepMeta.Parse(reinterpret_cast<const unsigned char*>(nested.data()), nested.size()));
    EXPECT_FALSE(deepMeta.duration);
}

TEST(FlvTags, DurationFromTheLastTagsTime)
{
    // No onMetaData: H.263 video tags (a 64x48 picture header), the last
    // at 61.4 s, then a script tag that closes the file. The pictures
    // carry bytes enough to last that long at the lowest rate believed.
    const std::string picture = std::string("\x12\x00\x00\x80\x00\x20\x18\x00", 8) + std::string(100, '\0');
    const std::string video = Tag(9, 0, picture) + Tag(9, 40, picture) + Tag(9, 61400, picture);
    const std::string closing = Tag(18, 61500, Text("onLastSecond"));
    const std::string expected =
        "type=FLV Video duration=61 64x48 fps=nan codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=0 subtitles=0";
    EXPECT_EQ(expected, StreamChecks::Run(kHeader + video + closing).Record());
    // A timestamp past 2^24 ms keeps its extended byte: 5 hours, in a file
    // of 80 KB.
    EXPECT_EQ("type=FLV Video duration=18000 64x48 fps=nan codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=0 "
              "subtitles=0",
              StreamChecks::Run(kHeader + video + Tag(9, 18000000, picture + std::string(80000, '\0'))).Record());
    // The same time in a file of a few hundred bytes: longer than its bytes
    // last, so not believed (a video still shows 1 s).
    EXPECT_EQ("type=FLV Video duration=1 64x48 fps=nan codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=0 "
              "subtitles=0",
              StreamChecks::Run(kHeader + video + Tag(9, 18000000, picture)).Record());
    // A last PreviousTagSize that leads nowhere: no length; a video shorter
    // than half a second shows 1 s.
    std::string broken = kHeader + video;
    broken.replace(broken.size() - 4, 4, Be32(5000));
    EXPECT_EQ("type=FLV Video duration=1 64x48 fps=nan codec=[Sorenson Spark (H.263) (4CC : FLV1)] video=0 "
              "subtitles=0",
              StreamChecks::Run(broken).Record());
    // 5 GiB: the first tags, a hole, the last tag; the middle is not read.
    StreamChecks::RepeatingSource big(kHeader + video, std::string(1, '\0'), uint64_t(5) << 30,
                                      Tag(9, 7200000, picture));
    const StreamChecks::Outcome run = StreamChecks::Run(big);
    EXPECT_EQ(7200u, run.info->GetDuration());
    EXPECT_GT(uint64_t(1) << 20, big.bytesRead);
}

TEST(FlvChain, SignatureClaimsTheFileWhateverFollows)
{
    // Version 1 and a body past the 9-byte header only; once claimed, the
    // file is no MPEG audio whatever follows.
    const std::string frames = [] {
        std::string mp3;
        for (int i = 0; i < 20; ++i)
            mp3 += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
        return mp3;
    }();
    const struct
    {
        std::string bytes;
        const char* type;
    } cases[] = {
        // Claimed, and no tag reads: not recognised at all.
        {kHeader + frames, ""},
        {kHeader, ""},
        // No FLV: the frames behind are MPEG audio.
        {"FLV\x02" + kHeader.substr(4) + frames, "MPEG Audio"},
        {kHeader.substr(0, 8) + '\x08' + kHeader.substr(9) + frames, "MPEG Audio"},
    };
    for (const auto& c : cases)
    {
        const StreamChecks::Outcome run = StreamChecks::Run(c.bytes);
        EXPECT_EQ(*c.type != '\0', run.recognised) << c.type;
        EXPECT_STREQ(c.type, run.info->GetType());
    }
}

TEST(FlvDamage, CutAndFlippedBytes)
{
    const std::string bytes = Fixture("h264-aac.flv");
    const StreamChecks::Outcome whole = StreamChecks::Run(bytes);
    for (size_t n = 0; n <= bytes.size(); n += n < 1500 ? 1 : 53)
    {
        const StreamChecks::Outcome cut = StreamChecks::Run(bytes.substr(0, n));
        if (!cut.recognised)
            continue;
        const std::string type = cut.info->GetType();
        ASSERT_TRUE(type == "FLV Video" || type == "FLV Audio") << n;
        ASSERT_GE(1u, cut.info->GetAudioTrackCount()) << n;
        EXPECT_LE(cut.info->GetDuration(), whole.info->GetDuration()) << n;
    }
    StreamChecks::FlipEachByte(bytes, 1200, [](size_t at, const StreamChecks::Outcome& run) {
        const std::string type = run.info->GetType();
        ASSERT_TRUE(type == "FLV Video" || type == "FLV Audio") << at;
        ASSERT_GE(1u, run.info->GetAudioTrackCount()) << at;
    });
}
