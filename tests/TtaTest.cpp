// The TTA analyser on files made by ffmpeg's TTA encoder
// (tests/data/make-tta.sh) and on headers built here.
#include <gtest/gtest.h>

#include <string>

#include "formats/tta/TtaHeader.h"
#include "tests/ByteString.h"
#include "tests/SingleStreamAudio.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
using SingleStreamAudio::Analyse;

const char* const kStereo = "tta/ffmpeg-s16-stereo-22050.tta";

std::string Tta(const std::string& track)
{
    return SingleStreamAudio::Record("TTA Audio", track);
}

// A header (its CRC left 0: nothing checks it) and bytes of frames.
std::string Header(uint16_t channels, uint32_t rate, uint32_t samples, size_t bytes = 978)
{
    return "TTA1" + Le16(1) + Le16(channels) + Le16(16) + Le32(rate) + Le32(samples) + Le32(0) +
           std::string(bytes, '\x33');
}
}

// Checked against ffprobe and mediainfo: the sample count over the rate
// (0.7, 0.3 and 0.6 s); the bitrate counts every byte, as mediainfo does
// (ffprobe: 93.9, 513 and 21.8 kbit/s with the tag ffmpeg writes unless
// told to be bit-exact, which mediainfo leaves out).
TEST(Tta, Files)
{
    struct Case
    {
        const char* file;
        const char* track;
    };
    const Case cases[] = {
        {kStereo, "audio=[TTA (0x77A1)] 2ch 22050Hz 93kbps 1s"},
        {"tta/ffmpeg-s24-mono-48000.tta", "audio=[TTA (0x77A1)] 1ch 48000Hz 511kbps 0s"},
        {"tta/ffmpeg-u8-mono-8000.tta", "audio=[TTA (0x77A1)] 1ch 8000Hz 21kbps 1s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tta(c.track), SingleStreamAudio::AnalyseFixture(c.file)) << c.file;
}

TEST(Tta, Headers)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: not recognised
    };
    const std::string id3v2 = std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0');
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    const Case cases[] = {
        // 1000 bytes over 2 s.
        {"plain", Header(2, 44100, 88200), "audio=[TTA (0x77A1)] 2ch 44100Hz 4kbps 2s"},
        {"tagged", id3v2 + Header(2, 44100, 88200) + id3v1, "audio=[TTA (0x77A1)] 2ch 44100Hz 4kbps 2s"},
        // The most a 32-bit count holds, 536871 s at 8000 Hz, in 1000 bytes:
        // longer than the bytes last at any rate, so not known.
        {"longest", Header(1, 8000, 0xFFFFFFFFu), "audio=[TTA (0x77A1)] 1ch 8000Hz 0kbps 0s"},
        {"no channels", Header(0, 44100, 88200), nullptr},
        {"no rate", Header(2, 0, 88200), nullptr},
        // Rates no sound is stored at: a damaged field.
        {"rate below 1 kHz", Header(2, 999, 88200), nullptr},
        {"rate above 50 MHz", Header(2, 50000001, 88200), nullptr},
        {"cut header", Header(2, 44100, 88200).substr(0, TtaHeader::kSize - 1), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track != nullptr ? Tta(c.track) : "", Analyse(c.bytes)) << c.what;
}

// The header is all that is read: a file cut behind it keeps its values,
// one of 1 TiB costs the head and its end.
TEST(Tta, CutDamagedAndHuge)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data(kStereo));
    EXPECT_EQ(TtaHeader::kSize, SingleStreamAudio::CheckCuts(bytes, kStereo));
    // Only the signature and a rate no stream has (above 50 MHz: the rate's
    // high byte flipped) refuse it: any other value may change.
    EXPECT_EQ(TtaHeader::kSize - 5, SingleStreamAudio::CheckFlips(bytes, TtaHeader::kSize, kStereo));
    SingleStreamAudio::SparseSource sparse(bytes, uint64_t(1) << 40);
    EXPECT_EQ(Tta("audio=[TTA (0x77A1)] 2ch 22050Hz 0kbps 1s"), Analyse(sparse));
    EXPECT_GE(TestFiles::kHeadAndTailBytes, sparse.BytesRead());
}
