// The WavPack analyser on files made by wavpack and ffmpeg
// (tests/data/make-wavpack.sh), with tags around them, cut, damaged and
// forged.
#include <gtest/gtest.h>

#include <string>

#include "tests/ByteString.h"
#include "tests/SingleStreamAudio.h"
#include "tests/TestFiles.h"

namespace
{
using SingleStreamAudio::Analyse;
using SingleStreamAudio::Record;

const char* const kLossless = "wavpack/lossless-s16-stereo-44100.wv";

std::string Fixture(const char* name)
{
    return TestFiles::ReadFile(TestFiles::Data(name));
}

std::string WavPack(const std::string& track)
{
    return Record("WavPack Audio", track);
}

// An ID3v2.3 tag of body bytes of padding.
std::string Id3v2(size_t body)
{
    return std::string("ID3\x03\x00\x00\x00\x00", 8) + static_cast<char>(body >> 7 & 0x7F) +
           static_cast<char>(body & 0x7F) + std::string(body, '\0');
}

// An APEv2 tag with a header and one item of value bytes.
std::string ApeTag(size_t value)
{
    const std::string item = ByteString::Le32(static_cast<uint32_t>(value)) + ByteString::Le32(0) + "Comment" +
                             '\0' + std::string(value, 'x');
    const uint32_t size = static_cast<uint32_t>(item.size() + 32);
    auto frame = [&](uint32_t flags) {
        return "APETAGEX" + ByteString::Le32(2000) + ByteString::Le32(size) + ByteString::Le32(1) +
               ByteString::Le32(flags) + std::string(8, '\0');
    };
    return frame(0xA0000000u) + item + frame(0x80000000u);
}

std::string Id3v1()
{
    return "TAG" + std::string(125, ' ');
}

// MPEG-1 Layer III frames, 128 kbit/s at 44.1 kHz: what the MPEG audio
// search would take.
std::string MpegFrames()
{
    std::string frames;
    for (int i = 0; i < 8; ++i)
        frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    return frames;
}
}

// Checked against ffprobe: durations are the total samples over the rate
// (0.6, 0.4, 0.7 and 0.5 s), bitrates the file's bytes over them. ffprobe
// gives DSD's rate in bytes (352800 Hz); the file states 2822400 Hz.
TEST(WavPack, FixturesThroughTheWholeChain)
{
    struct Case
    {
        const char* file;
        const char* track;
    };
    const Case cases[] = {
        {kLossless, "audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 165kbps 1s"},
        {"wavpack/hybrid-s16-stereo-44100.wv", "audio=[WavPack (Hybrid lossy) (0x5756)] 2ch 44100Hz 103kbps 1s"},
        {"wavpack/float-mono-48000.wv", "audio=[WavPack (Lossless) (0x5756)] 1ch 48000Hz 190kbps 0s"},
        // The rate from its sub-block, the channels from the channel info.
        {"wavpack/s16-6ch-7000.wv", "audio=[WavPack (Lossless) (0x5756)] 6ch 7000Hz 50kbps 1s"},
        {"wavpack/dsd64-stereo.wv", "audio=[WavPack (Lossless) (0x5756)] 2ch 2822400Hz 11kbps 1s"},
        {"wavpack/ffmpeg-s16-stereo-22050.wv", "audio=[WavPack (Lossless) (0x5756)] 2ch 22050Hz 122kbps 1s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WavPack(c.track), SingleStreamAudio::AnalyseFixture(c.file)) << c.file;
}

// ID3v2 tags in front, APEv2 and ID3v1 tags at the end: the same stream, and
// the tags' bytes are no audio. An APEv2 footer that claims more than the
// file holds is no tag.
TEST(WavPack, TagsAroundTheBlocks)
{
    const std::string bytes = Fixture(kLossless);
    const std::string whole = WavPack("audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 165kbps 1s");
    EXPECT_EQ(whole, Analyse(Id3v2(300) + Id3v2(2000) + bytes + ApeTag(4000) + Id3v1()));
    EXPECT_EQ(whole, Analyse(bytes + ApeTag(100)));
    std::string lying = ApeTag(1000);
    lying.replace(lying.size() - 20, 4, ByteString::Le32(100000));
    // 12346 + 1080 bytes over 0.6 s.
    EXPECT_EQ(WavPack("audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 179kbps 1s"), Analyse(bytes + lying));
}

// Cut short: nothing until the first block is whole (libwavpack reads it
// all), then the header's values; bytes flipped: recognised copies stay
// WavPack, and a damaged signature is never MPEG audio.
TEST(WavPack, CutAndDamaged)
{
    const std::string bytes = Fixture(kLossless);
    const size_t firstBlock = 8 + (static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8);
    EXPECT_EQ(firstBlock, SingleStreamAudio::CheckCuts(bytes, kLossless));
    EXPECT_EQ(0u, SingleStreamAudio::CheckFlips(bytes, 4, kLossless));
    const size_t recognised = SingleStreamAudio::CheckFlips(bytes, 200, kLossless);
    // Most of the header and metadata are values that libwavpack takes as
    // they come.
    EXPECT_LT(150u, recognised);
}

// A file of 1 TiB: the first block holds the total, so the head and the
// tags' place at the end are all that is read. Without a total, libwavpack
// walks back from the end a mebibyte at a time for the last block, which a
// real file has in its last mebibyte: in a file of zeros the reads that it
// may make stop it.
TEST(WavPack, HugeSparseFile)
{
    const std::string bytes = Fixture(kLossless);
    const uint64_t tebibyte = uint64_t(1) << 40;
    SingleStreamAudio::SparseSource sparse(bytes, tebibyte);
    // Its bitrate would be beyond 32 bits.
    EXPECT_EQ(WavPack("audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 0kbps 1s"), Analyse(sparse));
    EXPECT_GE(TestFiles::kHeadAndTailBytes, sparse.BytesRead());

    std::string unknown = bytes;
    unknown.replace(11, 5, std::string(1, '\0') + std::string(4, '\xFF'));  // total samples: all ones
    SingleStreamAudio::SparseSource tail(unknown, tebibyte);
    EXPECT_EQ(WavPack("audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 0kbps 0s"), Analyse(tail));
    EXPECT_GE(5u << 20, tail.BytesRead());
    EXPECT_LT(1u << 20, tail.BytesRead());
}

// Blocks that libwavpack refuses: the file is WavPack's all the same, never
// searched for MPEG audio.
TEST(WavPack, ForgedBlocks)
{
    const std::string bytes = Fixture(kLossless);
    std::string huge = bytes.substr(0, 32);
    huge.replace(4, 4, ByteString::Le32(0xFFFFFFF0u));
    EXPECT_EQ("", Analyse(huge + MpegFrames()));
    // Blocks of no samples before the first: libwavpack gives up after 16.
    std::string empty = bytes.substr(0, 32);
    empty.replace(4, 4, ByteString::Le32(24));
    empty.replace(20, 4, ByteString::Le32(0));
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += empty;
    EXPECT_EQ("", Analyse(many + bytes));
    EXPECT_EQ(WavPack("audio=[WavPack (Lossless) (0x5756)] 2ch 44100Hz 165kbps 1s"), Analyse(empty + empty + bytes));
    EXPECT_EQ("", Analyse("wvpk" + MpegFrames()));
}
