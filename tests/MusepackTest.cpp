// The Musepack analyser on stream version 8 files made by mpcenc
// (tests/data/make-musepack.sh), on version 7 headers built here, which no
// encoder in Debian writes any more, and on forged version 8 packets.
#include <gtest/gtest.h>

#include <string>

#include "formats/io/Crc32.h"
#include "tests/ByteString.h"
#include "tests/SingleStreamAudio.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Le32;
using SingleStreamAudio::Analyse;

const char* const kStereo = "musepack/mpcenc-q3-stereo-44100.mpc";

std::string Musepack(const std::string& track)
{
    return SingleStreamAudio::Record("Musepack Audio", track);
}

// An SV7 stream: "MP+", the version byte, then 32-bit little-endian words
// read from their high bit down: frames; mid/side, max band, profile,
// frequency index; two words of replay gain; true gapless and the last
// frame's samples; the encoder. Then frames bytes of 40 bytes of audio
// (never read).
std::string Sv7(uint32_t frames, uint32_t frequency, bool gapless, uint32_t lastFrame, uint32_t maxBand = 26,
                char version = '\x17')
{
    const uint32_t stream = 1u << 30 | maxBand << 24 | 10u << 20 | frequency << 16;
    const uint32_t gap = (gapless ? 1u << 31 : 0) | lastFrame << 20;
    return "MP+" + std::string(1, version) + Le32(frames) + Le32(stream) + Le32(0) + Le32(0) + Le32(gap) + Le32(0) +
           std::string(frames * 40, '\0');
}

std::string Varint(uint64_t value)
{
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

// A packet whose size fits one byte.
std::string Packet(const std::string& key, const std::string& payload)
{
    return key + Varint(2 + 1 + payload.size()) + payload;
}

// An SV8 stream header: the CRC over the rest, version 8, the counts, the
// frequency index with max band 26, channels, mid/side and 64 frames a block.
std::string StreamHeader(uint64_t samples, uint64_t silence, unsigned frequency = 0, unsigned channels = 2,
                         char version = 8)
{
    const std::string rest = std::string(1, version) + Varint(samples) + Varint(silence) +
                             static_cast<char>(frequency << 5 | 25) + static_cast<char>((channels - 1) << 4 | 0x0B);
    const uint32_t crc = Crc32::Of(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
    return Packet("SH", ByteString::Be32(crc) + rest);
}

std::string Sv8(const std::string& packets)
{
    return "MPCK" + packets + Packet("AP", std::string(100, '\x55')) + Packet("SE", "");
}
}

// Checked against ffprobe and mediainfo: the sample count less the silence
// at the start over the rate (0.8 and 0.6 s for mpcenc's; SV7: 100 frames
// of 1152 samples less 576 unused in the last, 2.599 s; 50 frames less the
// decoder's delay of 481 samples, 1.19 s), every byte over it.
TEST(Musepack, Streams)
{
    struct Case
    {
        const char* file;
        const char* track;
    };
    const Case files[] = {
        {kStereo, "audio=[Musepack SV8] 2ch 44100Hz 36kbps 1s"},
        {"musepack/mpcenc-mono-48000.mpc", "audio=[Musepack SV8] 1ch 48000Hz 56kbps 1s"},
    };
    for (const Case& c : files)
        EXPECT_EQ(Musepack(c.track), SingleStreamAudio::AnalyseFixture(c.file)) << c.file;
    EXPECT_EQ(Musepack("audio=[Musepack SV7] 2ch 44100Hz 12kbps 3s"), Analyse(Sv7(100, 0, true, 576)));
    EXPECT_EQ(Musepack("audio=[Musepack SV7] 2ch 48000Hz 14kbps 1s"), Analyse(Sv7(50, 1, false, 0)));
    EXPECT_EQ(Musepack("audio=[Musepack SV7] 2ch 32000Hz 9kbps 4s"), Analyse(Sv7(100, 3, true, 0, 26, '\x07')));
}

// Stream headers of version 8 built here: the sample count less the
// silence at the start; packets before the header are stepped over.
TEST(Musepack, Sv8Headers)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: not recognised
    };
    const Case cases[] = {
        // 3 s less 1 s at 48000 Hz, 5.1: 126 bytes over 2 s.
        {"plain", Sv8(StreamHeader(144000, 48000, 1, 6)), "audio=[Musepack SV8] 6ch 48000Hz 1kbps 2s"},
        {"replay gain first", Sv8(Packet("RG", std::string(9, '\0')) + StreamHeader(88200, 0)),
         "audio=[Musepack SV8] 2ch 44100Hz 1kbps 2s"},
        // More silence than samples: nothing to play.
        {"all silence", Sv8(StreamHeader(100, 1000)), "audio=[Musepack SV8] 2ch 44100Hz 0kbps 0s"},
        // 2^62 samples: seconds beyond 32 bits.
        {"huge count", Sv8(StreamHeader(uint64_t(1) << 62, 0)), "audio=[Musepack SV8] 2ch 44100Hz 0kbps 0s"},
        {"frequency index 4", Sv8(StreamHeader(88200, 0, 4)), nullptr},
        {"version 7", Sv8(StreamHeader(88200, 0, 0, 2, 7)), nullptr},
        {"audio before the header", Sv8(Packet("AP", "x") + StreamHeader(88200, 0)), nullptr},
        {"a key in lower case", Sv8(Packet("rg", "x") + StreamHeader(88200, 0)), nullptr},
        {"a packet past the end", Sv8("RG" + Varint(uint64_t(1) << 60) + StreamHeader(88200, 0)), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track != nullptr ? Musepack(c.track) : "", Analyse(c.bytes)) << c.what;

    std::string many;
    for (int i = 0; i < 20; ++i)
        many += Packet("RG", "");
    EXPECT_EQ("", Analyse(Sv8(many + StreamHeader(88200, 0))));
    std::string damaged = Sv8(StreamHeader(88200, 0));
    damaged[12] = static_cast<char>(damaged[12] ^ 1);
    EXPECT_EQ("", Analyse(damaged));
}

// Headers that are Musepack's but tell no stream: never searched for MPEG
// audio.
TEST(Musepack, RefusedHeaders)
{
    EXPECT_EQ("", Analyse(Sv7(10, 0, true, 1153)));        // a last frame longer than a frame
    EXPECT_EQ("", Analyse(Sv7(10, 0, true, 100, 26, 6)));  // version 6 has no header of this kind
    std::string frames;
    for (int i = 0; i < 8; ++i)
        frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    EXPECT_EQ("", Analyse("MPCK" + frames));
    EXPECT_EQ("", Analyse("MP+" + frames));
    // No frame and no gapless count: the decoder's delay leaves nothing.
    EXPECT_EQ(Musepack("audio=[Musepack SV7] 2ch 44100Hz 0kbps 0s"), Analyse(Sv7(0, 0, false, 0)));
}

// ID3v2 tags in front and APEv2 and ID3v1 tags at the end change nothing;
// the stream header is all a cut file needs, and its CRC guards it against
// flipped bits.
TEST(Musepack, TaggedCutAndDamaged)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data(kStereo));
    const std::string id3v2 = std::string("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + std::string(128, '\0');
    const std::string apeFooter = "APETAGEX" + Le32(2000) + Le32(32) + Le32(0) + Le32(0) + std::string(8, '\0');
    EXPECT_EQ(Musepack("audio=[Musepack SV8] 2ch 44100Hz 36kbps 1s"),
              Analyse(id3v2 + bytes + apeFooter + "TAG" + std::string(125, ' ')));
    // "MPCK" and the 14 bytes of "SH".
    EXPECT_EQ(18u, SingleStreamAudio::CheckCuts(bytes, kStereo));
    EXPECT_EQ(0u, SingleStreamAudio::CheckFlips(bytes, 18, kStereo));
    EXPECT_EQ(28u, SingleStreamAudio::CheckCuts(Sv7(100, 0, true, 576), "SV7"));
}

// A file of 1 TiB: the stream header and the tags' place at the end.
TEST(Musepack, HugeSparseFile)
{
    SingleStreamAudio::SparseSource sparse(TestFiles::ReadFile(TestFiles::Data(kStereo)), uint64_t(1) << 40);
    EXPECT_EQ(Musepack("audio=[Musepack SV8] 2ch 44100Hz 0kbps 1s"), Analyse(sparse));
    EXPECT_GE(TestFiles::kHeadAndTailBytes, sparse.BytesRead());
}
