// Hostile copies of small real files, for the MPEG audio, AVI and ASF
// analysers and those of the program and transport streams, FLV, the
// sync-word streams, AMR, the lossless families and DSD: cut at every
// length, bytes flipped, 32-bit fields overwritten.
// Whatever the analyser makes of them, it states no value that no file of
// that size can hold.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/TestFiles.h"
#include "model/CMediaInfo.h"

namespace
{
// The lowest rate any audio or video stream of these families is stored at
// (kbit/s): MPEG-2 Layer III at 8 kbit/s, and no less for the others.
const double kLowestKbps = 8.0;
// No audio stream reaches 1 Gbit/s.
const uint32_t kHighestAudioKbps = 1000000;

// What a record may say of a file of size bytes: "" when sane, else why not.
std::string Insanity(const CMediaInfo& info, uint64_t size)
{
    // A record marked cut tells how much is missing: its values may be
    // those of the whole.
    size += info.GetIntegrity().BytesMissing();
    const double longest = double(size) * 8.0 / (kLowestKbps * 1000.0) + 1.0;
    // Picture sizes: no format of these families stores a side over 65535.
    if (info.GetWidth() > 65535 || info.GetHeight() > 65535)
        return "picture " + std::to_string(info.GetWidth()) + "x" + std::to_string(info.GetHeight());
    if (info.GetDuration() > longest)
        return "video duration " + std::to_string(info.GetDuration()) + " s";
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
    {
        if (info.GetAudioDuration(i) > longest)
            return "audio duration " + std::to_string(info.GetAudioDuration(i)) + " s";
        if (info.GetAudioBitrate(i) > kHighestAudioKbps)
            return "audio bitrate " + std::to_string(info.GetAudioBitrate(i)) + " kbit/s";
        // No audio is sampled above 50 MHz (DSD512 runs at 22.6 MHz).
        if (info.GetAudioSampleRate(i) > 50000000)
            return "audio rate " + std::to_string(info.GetAudioSampleRate(i)) + " Hz";
    }
    return "";
}

struct Fixture
{
    const char* file;
    size_t headerBytes;  // the part whose bytes are flipped and fields overwritten
    size_t fieldStep;    // where fields start: every byte, or every 2 or 4 (RIFF and
                         // ASF structures keep their fields aligned)
    size_t cutStep;      // cuts at every length up to 1024, then every cutStep bytes
};

// The MPEG audio files: a frame header and a Xing tag (at 21 in mono), and
// a stream with none. The AVI and ASF files: their headers, up to the
// first data chunk or packet. The program and transport streams: the first
// packs or packets (system header, PAT, PMT, the first PES headers); FLV
// its header, onMetaData and the first tags; the streams of frames their
// first frames; the lossless and DSD files their headers and first block.
const Fixture kFixtures[] = {
    {"mp3/l3-mpeg25-8000-mono.mp3", 128, 1, 1},
    {"mp3/l3-vbr-mono-xing.mp3", 128, 1, 7},
    {"avi/xvid-mp3-cut-4096.avi", 1024, 2, 1},
    {"avi/xvid-mp3vbr.avi", 1024, 2, 61},
    {"asf/wmv2-wmav2.wmv", 1024, 4, 61},
    {"asf/wmav2.wma", 1024, 4, 61},
    {"mpegps/mpeg2-ac3-sub.vob", 1024, 2, 61},
    {"mpegts/h264-aac.ts", 1024, 2, 61},
    {"mpegts/hevc-ac3.m2ts", 512, 4, 97},
    {"flv/h264-aac.flv", 1024, 2, 61},
    {"aac/lc-stereo-48000.aac", 512, 1, 61},
    {"ac3/stereo-48000.ac3", 512, 1, 61},
    {"ac3/mono-44100.eac3", 256, 1, 97},
    {"dts/mono-32000.dts", 512, 1, 61},
    {"amr/sox-mr122-2300ms.amr", 256, 1, 7},
    {"wavpack/lossless-s16-stereo-44100.wv", 256, 2, 61},
    {"musepack/mpcenc-q3-stereo-44100.mpc", 256, 1, 7},
    {"tta/ffmpeg-s16-stereo-22050.tta", 64, 1, 61},
    {"dsd/wvunpack-dsd64-mono.dsf", 128, 4, 97},
    {"dsd/wvunpack-dsd128-stereo.dff", 256, 2, 97},
};

class Hostile : public ::testing::TestWithParam<Fixture>
{
protected:
    // Analyses bytes; counts a failure naming the damage when the record
    // states an impossible value.
    // size: the bytes the file holds, or held before it was cut (a cut file
    // keeps what its headers say of the whole).
    void Check(const std::string& bytes, const std::string& damage, uint64_t size)
    {
        TestFiles::WriteFile(path, bytes);
        CMediaInfo* raw = nullptr;
        TestFiles::Analyse(path, raw);
        std::unique_ptr<CMediaInfo> info(raw);
        const std::string why = Insanity(*info, size);
        EXPECT_EQ("", why) << GetParam().file << ", " << damage;
        if (!why.empty())
            ++failures;
    }
    int failures = 0;
    const std::string path = TestFiles::TempDir() + "/hostile.bin";
};
}

TEST_P(Hostile, CutAtEveryLength)
{
    const Fixture& f = GetParam();
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data(f.file));
    for (size_t length = 0; length < bytes.size() && failures < 5; length += length < 1024 ? 1 : f.cutStep)
        Check(bytes.substr(0, length), "cut at " + std::to_string(length), bytes.size());
}

TEST_P(Hostile, FlippedBytes)
{
    const Fixture& f = GetParam();
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data(f.file));
    for (size_t at = 0; at < f.headerBytes && at < bytes.size() && failures < 5; ++at)
    {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(~damaged[at]);
        Check(damaged, "byte " + std::to_string(at) + " flipped", damaged.size());
    }
}

TEST_P(Hostile, ThirtyTwoBitFieldsOverwritten)
{
    const Fixture& f = GetParam();
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data(f.file));
    for (uint32_t value : {0x00000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    {
        for (size_t at = 0; at + 4 <= f.headerBytes && at + 4 <= bytes.size() && failures < 5; at += f.fieldStep)
        {
            std::string damaged = bytes;
            // Both byte orders: the families store little- and big-endian fields.
            for (bool big : {false, true})
            {
                for (int i = 0; i < 4; ++i)
                    damaged[at + i] = static_cast<char>(value >> (8 * (big ? 3 - i : i)));
                Check(damaged, "4 bytes at " + std::to_string(at) + " set to " + std::to_string(value) +
                                   (big ? " (big-endian)" : ""),
                      damaged.size());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, Hostile, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
