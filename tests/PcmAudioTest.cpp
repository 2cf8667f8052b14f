// The FLAC, WAVE and AIFF analysers on files made by flac, sox and ffmpeg
// (tests/data/make-pcm.sh) and on files built byte by byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/ByteString.h"
#include "tests/TestFiles.h"
#include "formats/aiff/AiffCommonChunk.h"
#include "formats/flac/FlacStreamInfoBlock.h"
#include "model/CMediaInfo.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
using ByteString::Le64;
using ByteString::Be16;
using ByteString::Be32;
// Analyses bytes written to a scratch file; "" when not recognised, else
// the record summary.
std::string Analyse(const std::string& bytes, const std::string& name = "crafted.bin")
{
    const std::string path = TestFiles::TempDir() + "/" + name;
    TestFiles::WriteFile(path, bytes);
    CMediaInfo* raw = nullptr;
    const bool recognised = TestFiles::Analyse(path, raw);
    std::unique_ptr<CMediaInfo> info(raw);
    return recognised ? TestFiles::Summary(*info) : "";
}

std::string Fixture(const std::string& name)
{
    return TestFiles::ReadFile(TestFiles::Data(name));
}

const char* const kAudioOnly = "type=%s duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n";

// The record of a file of a known signature that holds no stream.
std::string TypeOnly(const char* type)
{
    return "type=" + std::string(type) + " duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0";
}

std::string Record(const char* type, const std::string& track)
{
    char head[128];
    std::snprintf(head, sizeof head, kAudioOnly, type);
    return head + track;
}

// ---- WAVE building blocks ----

std::string Chunk(const std::string& id, const std::string& data, bool pad = true)
{
    std::string chunk = id + Le32(static_cast<uint32_t>(data.size())) + data;
    if (pad && data.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

// WAVEFORMATEX with cbSize 0.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytesPerSec, uint16_t blockAlign,
                uint16_t bits)
{
    return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(rate) + Le32(avgBytesPerSec) + Le16(blockAlign) +
                             Le16(bits) + Le16(0));
}

const std::string kPcmMono8k = Fmt(1, 1, 8000, 16000, 2, 16);  // 16 kB/s: 128 kbit/s

std::string Riff(const std::string& chunks, const std::string& form = "RIFF")
{
    return form + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// ds64: RIFF size, data size, sample count, an empty table.
std::string Ds64(uint64_t dataSize, uint64_t sampleCount)
{
    return Chunk("ds64", Le64(0) + Le64(dataSize) + Le64(sampleCount) + Le32(0));
}

// ---- AIFF building blocks ----

std::string BeChunk(const std::string& id, const std::string& data)
{
    std::string chunk = id + Be32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

// 80-bit extended from sign-and-exponent and mantissa.
std::string Extended(uint16_t signExponent, uint64_t mantissa)
{
    return Be16(signExponent) + Be32(static_cast<uint32_t>(mantissa >> 32)) + Be32(static_cast<uint32_t>(mantissa));
}

const std::string kRate8000 = Extended(0x400B, 0xFA00000000000000ull);  // 8000 = 0.9765625 x 2^13

std::string Comm(uint16_t channels, uint32_t frames, uint16_t bits, const std::string& rate,
                 const std::string& compression = "")
{
    return BeChunk("COMM", Be16(channels) + Be32(frames) + Be16(bits) + rate + compression);
}

std::string Ssnd(size_t bytes)
{
    return BeChunk("SSND", Be32(0) + Be32(0) + std::string(bytes, '\x01'));
}

std::string Form(const std::string& type, const std::string& chunks)
{
    return "FORM" + Be32(static_cast<uint32_t>(4 + chunks.size())) + type + chunks;
}
}

// ---- real files ----

TEST(PcmAudio, TextReportOfOneFileOfEachFormat)
{
    struct Case
    {
        const char* file;
        const char* track;
    };
    // ffprobe and mediainfo: FLAC 0.7 s, audio frames 4085 bytes (46.7
    // kbit/s); MP3 in WAVE 16540 samples at 22050 Hz (0.75 s), 32 kbit/s;
    // IMA ADPCM in AIFF-C 175 packets of 64 frames at 16 kHz (0.7 s), 5950
    // bytes (68 kbit/s).
    const Case cases[] = {
        {"flac/s16-mono-8000.flac", "FLAC Audio\r\n\r\nIl n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n\r\n"
                                    "Audio : \r\n- Piste 1 : \r\n\tDur\xC3\xA9" "e : 0 h 0 min 1 s\r\n"
                                    "\tNombre de canaux : 1\r\n\tFr\xC3\xA9quence : 8000 Hz\r\n"
                                    "\tCodec audio : FLAC (0xF1AC)\r\n\tBitrate : 47 kbits/s\r\n"},
        {"wave/ffmpeg-mp3-mono-22050.wav", "WAVE Audio\r\n\r\nIl n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n\r\n"
                                           "Audio : \r\n- Piste 1 : \r\n\tDur\xC3\xA9" "e : 0 h 0 min 1 s\r\n"
                                           "\tNombre de canaux : 1\r\n\tFr\xC3\xA9quence : 22050 Hz\r\n"
                                           "\tCodec audio : MPEG-Layer3 (MP3) (0x0055)\r\n"
                                           "\tBitrate : 32 kbits/s\r\n"},
        {"aiff/ffmpeg-ima4-mono-16000.aifc", "AIFF Audio\r\n\r\nIl n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n\r\n"
                                             "Audio : \r\n- Piste 1 : \r\n\tDur\xC3\xA9" "e : 0 h 0 min 1 s\r\n"
                                             "\tNombre de canaux : 1\r\n\tFr\xC3\xA9quence : 16000 Hz\r\n"
                                             "\tCodec audio : IMA ADPCM\r\n\tBitrate : 68 kbits/s\r\n"},
    };
    for (const Case& c : cases)
    {
        const std::string path = TestFiles::Data(c.file);
        const TestFiles::Run run = TestFiles::RunProgram({path}, {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("Fichier : " + path + "\r\nType : " + c.track +
                      "\r\nNombre de pistes sous-titres : 0\n\n-----\n\n",
                  run.out)
            << c.file;
    }
}

// Every fixture against ffprobe and mediainfo (durations in whole seconds,
// halves up; bitrates in kbit/s to the nearest).
TEST(PcmAudio, FixturesMatchFfprobeAndMediainfo)
{
    struct Case
    {
        const char* file;
        const char* type;
        const char* track;
    };
    const Case cases[] = {
        // 44100 x 0.3 s stereo, frames 5959 bytes: 158.9 kbit/s.
        {"flac/s16-stereo-44100.flac", "FLAC Audio", "audio=[FLAC (0xF1AC)] 2ch 44100Hz 159kbps 0s"},
        // 24-bit, with a seek table and flac's default padding: 14834 bytes of frames.
        {"flac/s24-mono-48000.flac", "FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 48000Hz 396kbps 0s"},
        // The same stream behind a 44-byte ID3v2 tag: same values.
        {"flac/id3v2-s16-mono-8000.flac", "FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 8000Hz 47kbps 1s"},
        {"wave/sox-u8-mono-8000.wav", "WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 64kbps 1s"},
        {"wave/sox-s16-stereo-22050.wav", "WAVE Audio", "audio=[PCM (0x0001)] 2ch 22050Hz 706kbps 0s"},
        // sox writes WAVE_FORMAT_EXTENSIBLE for 24 and 32 bits and for 6 channels.
        {"wave/sox-s24-mono-16000.wav", "WAVE Audio", "audio=[PCM (0x0001)] 1ch 16000Hz 384kbps 0s"},
        {"wave/sox-s32-mono-8000.wav", "WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 256kbps 1s"},
        {"wave/sox-s16-5.1-8000.wav", "WAVE Audio", "audio=[PCM (0x0001)] 6ch 8000Hz 768kbps 0s"},
        {"wave/sox-float-mono-8000.wav", "WAVE Audio", "audio=[IEEE_FLOAT (0x0003)] 1ch 8000Hz 256kbps 1s"},
        {"wave/sox-alaw-mono-8000.wav", "WAVE Audio", "audio=[A-Law (0x0006)] 1ch 8000Hz 64kbps 1s"},
        {"wave/sox-ulaw-mono-8000.wav", "WAVE Audio", "audio=[Mu-Law (0x0007)] 1ch 8000Hz 64kbps 1s"},
        // fact 4800 samples (0.6 s); 4055 bytes/s.
        {"wave/sox-ima-mono-8000.wav", "WAVE Audio", "audio=[IMA ADPCM (0x0011)] 1ch 8000Hz 32kbps 1s"},
        // data size in ds64 (11200 bytes, 0.7 s).
        {"wave/ffmpeg-rf64-s16-mono-8000.wav", "WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        {"wave/ffmpeg-mp3-mono-22050.wav", "WAVE Audio", "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 22050Hz 32kbps 1s"},
        {"aiff/sox-s16-stereo-22050.aiff", "AIFF Audio", "audio=[PCM (0x0001)] 2ch 22050Hz 706kbps 0s"},
        {"aiff/sox-s8-mono-8000.aiff", "AIFF Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 64kbps 1s"},
        {"aiff/sox-fl32-mono-8000.aifc", "AIFF Audio", "audio=[IEEE_FLOAT (0x0003)] 1ch 8000Hz 256kbps 1s"},
        {"aiff/ffmpeg-ulaw-mono-8000.aifc", "AIFF Audio", "audio=[Mu-Law (0x0007)] 1ch 8000Hz 64kbps 1s"},
        {"aiff/ffmpeg-sowt-mono-8000.aifc", "AIFF Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        {"aiff/ffmpeg-ima4-mono-16000.aifc", "AIFF Audio", "audio=[IMA ADPCM] 1ch 16000Hz 68kbps 1s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Record(c.type, c.track), Analyse(Fixture(c.file))) << c.file;
}

// ---- WAVE ----

TEST(Wave, ChunkWalk)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: no stream, the type alone
    };
    const std::string data = Chunk("data", std::string(40000, '\0'));  // 2.5 s at 16 kB/s
    const std::string list = Chunk("LIST", "INFOISFT" + Le32(3) + "abc");  // odd: 15 bytes
    const Case cases[] = {
        {"plain", Riff(kPcmMono8k + data), "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        {"odd chunk with its pad byte", Riff(list + kPcmMono8k + data), "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        {"odd chunk without pad byte", Riff(Chunk("LIST", "INFOISFT" + Le32(3) + "abc", false) + kPcmMono8k + data),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        {"data before fmt", Riff(data + kPcmMono8k), "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        // 24000 bytes present of 4 GB declared: 1.5 s.
        {"data cut short", Riff(kPcmMono8k + "data" + Le32(0xFFFFFFF0) + std::string(24000, '\0')),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s"},
        {"stream of unknown length", Riff(kPcmMono8k + "data" + Le32(0xFFFFFFFF) + std::string(56000, '\0')),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 4s"},
        // RF64 and BW64: sizes from ds64 (16000 of the 40000 bytes: 1 s).
        {"RF64", Riff(Ds64(16000, 0) + kPcmMono8k + "data" + Le32(0xFFFFFFFF) + std::string(40000, '\0'), "RF64"),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        {"BW64", Riff(Ds64(16000, 0) + kPcmMono8k + "data" + Le32(0xFFFFFFFF) + std::string(40000, '\0'), "BW64"),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        // A 64-bit sample count for compressed data: 40000 samples at 8 kHz.
        {"RF64 fact from ds64",
         Riff(Ds64(2000, 40000) + Fmt(0x0011, 1, 8000, 4055, 256, 4) + Chunk("fact", Le32(0xFFFFFFFF)) + "data" +
                  Le32(0xFFFFFFFF) + std::string(2000, '\0'),
              "RF64"),
         "audio=[IMA ADPCM (0x0011)] 1ch 8000Hz 32kbps 5s"},
        // fact scaled to the data present: half of 4 s.
        {"compressed, cut", Riff(Fmt(0x0006, 1, 8000, 8000, 1, 8) + Chunk("fact", Le32(32000)) + "data" +
                                 Le32(32000) + std::string(16000, '\0')),
         "audio=[A-Law (0x0006)] 1ch 8000Hz 64kbps 2s"},
        // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: the frame header tells
        // the bitrate when the average is 0; 48000 bytes = 3 s.
        {"MP3 with no average", Riff(Fmt(0x0055, 2, 44100, 0, 1, 0) + Chunk("data", "\xFF\xFB\x90\x64" +
                                                                                    std::string(47996, '\0'))),
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 44100Hz 128kbps 3s"},
        {"extensible, float",
         Riff(Chunk("fmt ", Le16(0xFFFE) + Le16(2) + Le32(8000) + Le32(64000) + Le16(8) + Le16(32) + Le16(22) +
                                Le16(32) + Le32(3) + Le16(3) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA"
                                                                            "\x00\x38\x9B\x71", 14)) +
              Chunk("data", std::string(64000, '\0'))),
         "audio=[IEEE_FLOAT (0x0003)] 2ch 8000Hz 512kbps 1s"},
        {"no fmt", Riff(data), nullptr},
        // A field the header leaves at 0 is one it does not give.
        {"no channels", Riff(Fmt(1, 0, 8000, 16000, 2, 16) + data), "audio=[PCM (0x0001)] 0ch 8000Hz 128kbps 3s"},
        {"no rate", Riff(Fmt(1, 1, 0, 16000, 2, 16) + data), "audio=[PCM (0x0001)] 1ch 0Hz 128kbps 3s"},
        {"fmt cut at 10 bytes", Riff("fmt " + Le32(16) + std::string(10, '\x01')), nullptr},
        {"absurd chunk before fmt", Riff("JUNK" + Le32(0xFFFFFFF0) + kPcmMono8k + data),
         nullptr},
        {"ds64 outside RF64", Riff(Ds64(16000, 0) + kPcmMono8k + "data" + Le32(0xFFFFFFFF) + std::string(40000, '\0')),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track ? Record("WAVE Audio", c.track) : TypeOnly("WAVE Audio"), Analyse(c.bytes)) << c.what;
}

// A plain RIFF file whose data runs past 4 GiB: some writers keep the low 32
// bits of the size. Sparse, so it costs no disk space.
TEST(Wave, DataPastFourGigabytes)
{
    const uint64_t dataBytes = (uint64_t(1) << 32) + 32000;  // 268435 s and 2 s at 16 kB/s
    const std::string head = Riff(kPcmMono8k + "data" + Le32(32000));
    const std::string path = TestFiles::TempDir() + "/large.wav";
    TestFiles::WriteFile(path, head);
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(head.size() + dataBytes)));
    CMediaInfo* raw = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, raw));
    const std::unique_ptr<CMediaInfo> info(raw);
    EXPECT_EQ(Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 268437s"), TestFiles::Summary(*info));
    std::remove(path.c_str());
}

// ---- AIFF ----

TEST(Aiff, ExtendedRate)
{
    struct Case
    {
        std::string bytes;
        double rate;
    };
    const Case cases[] = {
        {Extended(0x400E, 0xAC44000000000000ull), 44100.0},
        {kRate8000, 8000.0},
        {Extended(0xC00E, 0xAC44000000000000ull), -44100.0},
        {Extended(0x3FFF, 0x8000000000000000ull), 1.0},
        {Extended(0x0000, 0x8000000000000000ull), 0.0},  // below the smallest double
        {Extended(0x7FFF, 0x8000000000000000ull), 0.0},  // infinity
        {Extended(0x7FFF, 0xC000000000000000ull), 0.0},  // NaN
        {Extended(0x4000, 0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rate, AiffCommonChunk::Extended(reinterpret_cast<const unsigned char*>(c.bytes.data())))
            << c.rate;
    // Beyond a double: infinity, which no rate takes.
    const std::string huge = Extended(0x7FFE, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_TRUE(std::isinf(AiffCommonChunk::Extended(reinterpret_cast<const unsigned char*>(huge.data()))));
}

TEST(Aiff, ChunkWalk)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: no stream, the type alone
    };
    const Case cases[] = {
        // 24000 frames of 16 bits at 8 kHz: 3 s.
        {"AIFF", Form("AIFF", Comm(1, 24000, 16, kRate8000) + Ssnd(48000)),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        // An odd-sized name chunk with its pad byte first.
        {"odd chunk", Form("AIFF", BeChunk("NAME", "abc") + Comm(1, 24000, 16, kRate8000) + Ssnd(48000)),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 3s"},
        // Cut after 12000 of the 48000 bytes: a quarter of the frames.
        {"cut", Form("AIFF", Comm(1, 24000, 16, kRate8000) + Ssnd(48000)).substr(0, 12 + 26 + 16 + 12000),
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        {"A-law", Form("AIFC", Comm(1, 16000, 16, kRate8000, "alaw\x00") + Ssnd(16000)),
         "audio=[A-Law (0x0006)] 1ch 8000Hz 64kbps 2s"},
        {"big-endian float", Form("AIFC", Comm(2, 8000, 64, kRate8000, "fl64\x00") + Ssnd(16)),
         "audio=[IEEE_FLOAT (0x0003)] 2ch 8000Hz 1024kbps 1s"},
        // An unknown coding: its name, no duration or bitrate to tell.
        {"unknown coding", Form("AIFC", Comm(1, 100, 16, kRate8000, "abcd\x00") + Ssnd(100)),
         "audio=[abcd] 1ch 8000Hz 0kbps 0s"},
        {"no COMM", Form("AIFF", Ssnd(100)), nullptr},
        // A field the header leaves at 0, or a rate no audio has, is one it
        // does not give.
        {"no channels", Form("AIFF", Comm(0, 24000, 16, kRate8000) + Ssnd(100)),
         "audio=[PCM (0x0001)] 0ch 8000Hz 0kbps 3s"},
        {"infinite rate", Form("AIFF", Comm(1, 24000, 16, Extended(0x7FFF, 0)) + Ssnd(100)),
         "audio=[PCM (0x0001)] 1ch 0Hz 0kbps 0s"},
        {"rate beyond 32 bits", Form("AIFF", Comm(1, 24000, 16, Extended(0x401F, 0x8000000000000000ull)) + Ssnd(10)),
         "audio=[PCM (0x0001)] 1ch 0Hz 0kbps 0s"},
        {"COMM cut", Form("AIFF", Comm(1, 24000, 16, kRate8000)).substr(0, 12 + 8 + 12), nullptr},
        {"AIFF-C COMM without its type", Form("AIFC", Comm(1, 24000, 16, kRate8000)), nullptr},
        {"absurd chunk before COMM", Form("AIFF", "JUNK" + Be32(0xFFFFFFF0) + Comm(1, 24000, 16, kRate8000)), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track ? Record("AIFF Audio", c.track) : TypeOnly("AIFF Audio"), Analyse(c.bytes)) << c.what;
}

// ---- FLAC ----

// The bit fields of STREAMINFO at their limits: the block's body as native
// FLAC, FLAC in Ogg and MP4's dfLa box store it.
TEST(Flac, StreamInfoBitFields)
{
    struct Case
    {
        std::string fields;  // bytes 10 to 17 of the body
        uint32_t rate;
        uint32_t channels;
        uint32_t bits;
        uint64_t samples;
    };
    const Case cases[] = {
        // 44100 Hz (0x0AC44), 2 channels, 16 bits, 0x123456789 samples.
        {std::string("\x0A\xC4\x42\xF1\x23\x45\x67\x89", 8), 44100, 2, 16, 0x123456789ull},
        {std::string(8, '\xFF'), 0xFFFFF, 8, 32, 0xFFFFFFFFFull},
        {std::string(8, '\0'), 0, 1, 1, 0},
        // One bit at each field's edge: the rate's last, the channels'
        // first and last, the bits' first and last, the count's first.
        {std::string("\x00\x00\x1F\x18\x00\x00\x00\x00", 8), 1, 8, 18, 0x800000000ull},
    };
    for (const Case& c : cases)
    {
        // Block and frame sizes first; what follows the fields (the MD5)
        // is not needed.
        const std::string body = std::string(10, '\x55') + c.fields;
        FlacStreamInfoBlock block;
        ASSERT_TRUE(block.Parse(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
        EXPECT_EQ(c.rate, block.sampleRate);
        EXPECT_EQ(c.channels, block.channels);
        EXPECT_EQ(c.bits, block.bitsPerSample);
        EXPECT_EQ(c.samples, block.totalSamples);
        EXPECT_FALSE(block.Parse(reinterpret_cast<const unsigned char*>(body.data()), body.size() - 1));
    }
}

TEST(Flac, DamagedAndTaggedFiles)
{
    const std::string flac = Fixture("flac/s24-mono-48000.flac");
    const std::string whole = Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 48000Hz 396kbps 0s");
    // The blocks behind STREAMINFO (seek table, padding) cut short: the
    // essentials, with no audio bytes to tell a bitrate.
    const std::string essentials = Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 48000Hz 0kbps 0s");
    EXPECT_EQ(essentials, Analyse(flac.substr(0, 42)));
    EXPECT_EQ(essentials, Analyse(flac.substr(0, 100)));
    EXPECT_EQ("", Analyse(flac.substr(0, 41)));
    EXPECT_EQ("", Analyse(flac.substr(0, 4)));

    // Two ID3v2 tags in front, an ID3v1 tag at the end: neither counts as audio.
    const std::string tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0');
    EXPECT_EQ(whole, Analyse(tag + tag + flac + "TAG" + std::string(125, ' ')));

    // No sample count (an encoder that did not know the length).
    std::string unknown = flac;
    for (size_t i = 21; i < 26; ++i)
        unknown[i] = static_cast<char>(i == 21 ? unknown[i] & 0xF0 : 0);
    EXPECT_EQ(Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 48000Hz 0kbps 0s"), Analyse(unknown));

    // A padding block that claims more than the file holds.
    const std::string stream = flac.substr(0, 42);
    std::string lying = stream;
    lying[4] = 0x00;  // STREAMINFO is no longer the last block
    lying += std::string("\x81\xFF\xFF\xFF", 4) + std::string(100, '\0');
    EXPECT_EQ(essentials, Analyse(lying));

    // Many empty blocks: libFLAC would keep each in memory, so the read
    // stops and the essentials remain.
    std::string many = stream;
    many[4] = 0x00;
    for (int i = 0; i < 150000; ++i)
        many += std::string("\x01\x00\x00\x00", 4);
    EXPECT_EQ(essentials, Analyse(many + std::string("\x81\x00\x00\x00", 4) + flac.substr(42)));

    // A sample rate of 0 is no FLAC stream.
    std::string noRate = stream;
    noRate[18] = noRate[19] = 0;
    noRate[20] = static_cast<char>(noRate[20] & 0x0F);
    EXPECT_EQ("", Analyse(noRate));
}

// A file whose signature a format claims is that format's, even when its
// analysis fails: never MPEG audio made of header bytes.
TEST(PcmAudio, ClaimedFilesNeverReachTheMpegSearch)
{
    const std::string frames = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    std::string mpeg;
    for (int i = 0; i < 8; ++i)
        mpeg += frames;
    EXPECT_EQ(TypeOnly("WAVE Audio"), Analyse(Riff(Chunk("data", mpeg))));
    EXPECT_EQ(TypeOnly("AIFF Audio"), Analyse(Form("AIFF", BeChunk("SSND", mpeg))));
    EXPECT_EQ("", Analyse("fLaC" + mpeg));
}

// Every fixture cut short: once the headers that give the channels and the
// rate are in, the file is recognised with the same type, codec, channels
// and rate, and no longer a duration than the whole file's.
TEST(PcmAudio, CutFixturesKeepTheirEssentials)
{
    const char* const files[] = {
        "flac/s24-mono-48000.flac",        "flac/id3v2-s16-mono-8000.flac",   "wave/sox-s16-5.1-8000.wav",
        "wave/sox-ima-mono-8000.wav",      "wave/ffmpeg-rf64-s16-mono-8000.wav", "wave/ffmpeg-mp3-mono-22050.wav",
        "aiff/sox-s16-stereo-22050.aiff",  "aiff/ffmpeg-ima4-mono-16000.aifc",
    };
    const std::string dir = TestFiles::TempDir();
    for (const char* name : files)
    {
        const std::string bytes = Fixture(name);
        CMediaInfo* raw = nullptr;
        TestFiles::WriteFile(dir + "/cut", bytes);
        ASSERT_TRUE(TestFiles::Analyse(dir + "/cut", raw)) << name;
        const std::unique_ptr<CMediaInfo> whole(raw);
        bool seen = false;
        for (size_t n = 0; n < bytes.size(); n += n < 400 ? 1 : 1 + bytes.size() / 40)
        {
            // A fresh file each time: truncating one that holds data makes
            // the file system write it out first.
            std::remove((dir + "/cut").c_str());
            TestFiles::WriteFile(dir + "/cut", bytes.substr(0, n));
            const bool recognised = TestFiles::Analyse(dir + "/cut", raw);
            const std::unique_ptr<CMediaInfo> cut(raw);
            EXPECT_TRUE(recognised || !seen) << name << " cut at " << n << " after a shorter cut was recognised";
            if (!recognised)
                continue;
            EXPECT_STREQ(whole->GetType(), cut->GetType()) << name << " cut at " << n;
            // Before the format: the type, and no stream said.
            if (cut->GetAudioTrackCount() == 0 && !seen)
            {
                EXPECT_TRUE(cut->GetIntegrity().HasNoStream()) << name << " cut at " << n;
                continue;
            }
            seen = true;
            ASSERT_EQ(1u, cut->GetAudioTrackCount()) << name << " cut at " << n;
            // WAVE_FORMAT_EXTENSIBLE cut before its sub-format names no codec.
            if (std::string(cut->GetAudioCodec(0)) != "Inconnu (0xFFFE)")
            {
                EXPECT_STREQ(whole->GetAudioCodec(0), cut->GetAudioCodec(0)) << name << " cut at " << n;
            }
            EXPECT_EQ(whole->GetAudioChannels(0), cut->GetAudioChannels(0)) << name << " cut at " << n;
            EXPECT_EQ(whole->GetAudioSampleRate(0), cut->GetAudioSampleRate(0)) << name << " cut at " << n;
            EXPECT_LE(cut->GetAudioDuration(0), whole->GetAudioDuration(0)) << name << " cut at " << n;
        }
        EXPECT_TRUE(seen) << name;
    }
}

namespace
{
struct Checked
{
    std::string summary;  // "" when not recognised
    Integrity integrity;
};

Checked Check(const std::string& bytes)
{
    TestFiles::ScratchFile file("checked.bin", bytes);
    CMediaInfo* raw = nullptr;
    const bool recognised = TestFiles::Analyse(file.path, raw);
    const std::unique_ptr<CMediaInfo> info(raw);
    Checked c;
    c.summary = recognised ? TestFiles::Summary(*info) : "";
    if (info)
        c.integrity = info->GetIntegrity();
    return c;
}
}

// A known signature whose headers hold no stream: the type, the integrity
// saying so, and no value made up.
TEST(PcmAudio, ZeroedFormatsHoldNoStream)
{
    const std::string data = Chunk("data", std::string(1000, '\x80'));
    const struct
    {
        const char* type;
        std::string bytes;
    } cases[] = {
        {"WAVE Audio", Riff(Fmt(0, 0, 0, 0, 0, 0) + data)},
        {"WAVE Audio", Riff(data)},
        {"AIFF Audio", Form("AIFF", Comm(0, 0, 0, std::string(10, '\0')) + Ssnd(100))},
        {"AIFF Audio", Form("AIFF", Ssnd(100))},
    };
    for (const auto& c : cases)
    {
        const Checked checked = Check(c.bytes);
        EXPECT_EQ(TypeOnly(c.type), checked.summary);
        EXPECT_TRUE(checked.integrity.HasNoStream());
    }
    EXPECT_TRUE(Check(Riff(kPcmMono8k + data)).integrity.IsWhole());
}

// Witnesses that disagree: the ones that agree rule; where none is left,
// the value is unknown (0, "n/a" in the reports).
TEST(PcmAudio, AbsurdHeaderValuesAreNotPrinted)
{
    const std::string data = Chunk("data", std::string(32000, '\0'));
    const struct
    {
        const char* what;
        std::string bytes;
        std::string summary;
    } cases[] = {
        // The average of 0xFFFFFFFF bytes/s against blocks of 2 bytes at
        // 8 kHz: 16000 bytes/s, 2 s.
        {"WAVE byte rate 0xFFFFFFFF", Riff(Fmt(1, 1, 8000, 0xFFFFFFFF, 2, 16) + data),
         Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s")},
        // 1 byte/s, below any codec's rate, against the same blocks: 32000
        // bytes last 2 s, not 9 h.
        {"WAVE byte rate 1", Riff(Fmt(1, 1, 8000, 1, 2, 16) + data),
         Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s")},
        {"WAVE byte rate and blocks past 1 Gbit/s", Riff(Fmt(1, 1, 40000000, 0xFFFFFFFF, 0xFFFF, 16) + data),
         Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 40000000Hz 0kbps 0s")},
        {"WAVE sample rate 0xFFFFFFFF", Riff(Fmt(1, 1, 0xFFFFFFFF, 16000, 2, 16) + data),
         Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 0Hz 128kbps 2s")},
        // 0xFFFFFFFF samples in a fact chunk over 2000 bytes of A-law.
        {"WAVE fact past the bytes",
         Riff(Fmt(6, 1, 8000, 8000, 1, 8) + Chunk("fact", Le32(0xFFFFFFFF)) + Chunk("data", std::string(2000, 'x'))),
         Record("WAVE Audio", "audio=[A-Law (0x0006)] 1ch 8000Hz 64kbps 0s")},
        {"AIFF frames past the bytes", Form("AIFF", Comm(1, 0xFFFFFFFF, 16, kRate8000) + Ssnd(32000)),
         Record("AIFF Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s")},
        {"AIFF 65535 channels of 65535 bits", Form("AIFF", Comm(0xFFFF, 100, 0xFFFF, kRate8000) + Ssnd(100)),
         Record("AIFF Audio", "audio=[PCM (0x0001)] 65535ch 8000Hz 0kbps 0s")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.summary, Check(c.bytes).summary) << c.what;
}

// A FLAC file followed by 2 MB of zeros (a preallocated or recovered
// recording): the zeros are not audio, and the total sample count is
// believed only where the bytes can carry it.
TEST(PcmAudio, FlacZerosAfterAndAbsurdSampleCount)
{
    const std::string flac = Fixture("flac/s16-mono-8000.flac");
    const std::string whole = Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 8000Hz 47kbps 1s");
    EXPECT_EQ(whole, Check(flac).summary);
    const Checked zeros = Check(flac + std::string(2 << 20, '\0'));
    EXPECT_EQ(whole, zeros.summary);
    EXPECT_EQ(uint64_t(2) << 20, zeros.integrity.BytesAfter());

    // STREAMINFO's 36-bit total samples (bytes 21 to 25 of the file, low 4
    // bits of byte 21 on) all set: 19 h at 8 kHz in 4 KB.
    std::string overwritten = flac;
    overwritten[21] = static_cast<char>(overwritten[21] | 0x0F);
    for (int i = 22; i < 26; ++i)
        overwritten[i] = '\xFF';
    const Checked absurd = Check(overwritten);
    EXPECT_EQ(Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 8000Hz 0kbps 0s"), absurd.summary);
    EXPECT_TRUE(absurd.integrity.IsDamaged());

    // Cut inside the 8 KiB PADDING block that flac writes before the
    // frames: the zeros there are metadata, not bytes after the media.
    const std::string tagged = Fixture("flac/s16-stereo-44100.flac");
    const size_t padding = 4 + 4 + 34 + 4 + 40 + 4;  // where its zeros start
    ASSERT_EQ(std::string(8192, '\0'), tagged.substr(padding, 8192));
    const Checked cut = Check(tagged.substr(0, padding + 7000));
    EXPECT_EQ(Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 2ch 44100Hz 0kbps 0s"), cut.summary);
    EXPECT_FALSE(cut.integrity.HasJunkAfter());
    EXPECT_EQ(0u, cut.integrity.BytesAfter());
}

// A FLAC stream that starts at a frame header (a capture without "fLaC" and
// its metadata): rate and channels from the first frame header, as ffprobe
// gives them; the duration from the last frame's number.
TEST(PcmAudio, FlacStreamWithoutMetadata)
{
    const std::string flac = Fixture("flac/s16-mono-8000.flac");
    // The metadata blocks: a 4-byte header each (last flag, type, 24-bit
    // length) after "fLaC".
    size_t at = 4;
    for (bool last = false; !last;)
    {
        last = (static_cast<unsigned char>(flac[at]) & 0x80) != 0;
        at += 4 + (static_cast<unsigned char>(flac[at + 1]) << 16 | static_cast<unsigned char>(flac[at + 2]) << 8 |
                   static_cast<unsigned char>(flac[at + 3]));
    }
    const std::string frames = flac.substr(at);
    ASSERT_EQ("\xFF\xF8", frames.substr(0, 2));
    const Checked c = Check(frames);
    EXPECT_EQ(Record("FLAC Audio", "audio=[FLAC (0xF1AC)] 1ch 8000Hz 47kbps 1s"), c.summary);
    // Its first frame alone (cut within it): still the rate and channels.
    EXPECT_NE(std::string::npos, Check(frames.substr(0, 200)).summary.find("audio=[FLAC (0xF1AC)] 1ch 8000Hz"));
    // A frame header whose CRC does not match is no FLAC.
    std::string bad = frames;
    bad[4] = static_cast<char>(bad[4] ^ 0x01);
    EXPECT_EQ(std::string::npos, Check(bad).summary.find("FLAC"));
}

// RIFX: a WAVE file with every number big-endian. ffprobe reads this one as
// 1 channel at 8000 Hz, 2 s, 128 kbit/s.
TEST(PcmAudio, BigEndianRifx)
{
    const std::string fmt = Be16(1) + Be16(1) + Be32(8000) + Be32(16000) + Be16(2) + Be16(16);
    const std::string chunks = "fmt " + Be32(16) + fmt + "data" + Be32(32000) + std::string(32000, '\0');
    const std::string rifx = "RIFX" + Be32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
    EXPECT_EQ(Record("WAVE Audio", "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s"), Check(rifx).summary);
    // A fact chunk of compressed data counts its samples big-endian too.
    const std::string alaw = "fmt " + Be32(16) + Be16(6) + Be16(1) + Be32(8000) + Be32(8000) + Be16(1) + Be16(8) +
                             "fact" + Be32(4) + Be32(24000) + "data" + Be32(24000) + std::string(24000, '\0');
    EXPECT_EQ(Record("WAVE Audio", "audio=[A-Law (0x0006)] 1ch 8000Hz 64kbps 3s"),
              Check("RIFX" + Be32(static_cast<uint32_t>(4 + alaw.size())) + "WAVE" + alaw).summary);
}
