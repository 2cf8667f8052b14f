// The AVI analyser on ffmpeg-made files and on files built byte by byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "tests/XmlCheck.h"
#include "tests/ByteString.h"
#include "app/FileNameEncoding.h"
#include "formats/avi/CAvi.h"
#include "formats/io/BlockReader.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"
#include "report/XmlReport.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
// ---- RIFF building blocks, all numbers little-endian ----

std::string Chunk(const std::string& id, const std::string& data)
{
    return id + Le32(static_cast<uint32_t>(data.size())) + data;
}

std::string List(const std::string& type, const std::string& content)
{
    return Chunk("LIST", type + content);
}

// AVIMAINHEADER, 56 bytes.
std::string MainHeader(uint32_t microSecPerFrame, uint32_t totalFrames, uint32_t streams, uint32_t width,
                       uint32_t height)
{
    return Le32(microSecPerFrame) + Le32(0) + Le32(0) + Le32(0x10) + Le32(totalFrames) + Le32(0) + Le32(streams) +
           Le32(0) + Le32(width) + Le32(height) + std::string(16, '\0');
}

// AVISTREAMHEADER, 56 bytes.
std::string StreamHeader(const std::string& type, const std::string& handler, uint32_t scale, uint32_t rate,
                         uint32_t length)
{
    return type + handler + Le32(0) + Le16(0) + Le16(0) + Le32(0) + Le32(scale) + Le32(rate) + Le32(0) +
           Le32(length) + Le32(0) + Le32(0) + Le32(0) + std::string(8, '\0');
}

// BITMAPINFOHEADER, 40 bytes; only biCompression matters.
std::string BitmapInfo(const std::string& compression)
{
    return Le32(40) + Le32(640) + Le32(480) + Le16(1) + Le16(24) + compression + std::string(20, '\0');
}

// WAVEFORMATEX, 18 bytes.
std::string WaveFormat(uint16_t tag, uint16_t channels, uint32_t sampleRate, uint32_t avgBytesPerSec)
{
    return Le16(tag) + Le16(channels) + Le32(sampleRate) + Le32(avgBytesPerSec) + Le16(4) + Le16(16) + Le16(0);
}

std::string VideoStream(const std::string& handler, const std::string& compression, uint32_t scale, uint32_t rate,
                        uint32_t length)
{
    return List("strl", Chunk("strh", StreamHeader("vids", handler, scale, rate, length)) +
                            Chunk("strf", BitmapInfo(compression)));
}

std::string AudioStream(uint16_t tag, uint16_t channels, uint32_t sampleRate, uint32_t avgBytesPerSec,
                        uint32_t scale, uint32_t rate, uint32_t length)
{
    return List("strl", Chunk("strh", StreamHeader("auds", std::string(4, '\0'), scale, rate, length)) +
                            Chunk("strf", WaveFormat(tag, channels, sampleRate, avgBytesPerSec)));
}

std::string TextStream()
{
    return List("strl", Chunk("strh", StreamHeader("txts", std::string(4, '\0'), 1, 25, 1500)) +
                            Chunk("strf", std::string(4, '\0')));
}

// "RIFF" "AVI " with the header list (main header and streams), then what
// comes before the "movi" list, then the movi list's header alone: the
// analyser never reads frame data, so the declared size may run past the
// end of the file.
std::string Avi(const std::string& mainHeader, const std::string& streams, const std::string& beforeMovi,
                uint32_t moviSize)
{
    const std::string body = "AVI " + List("hdrl", Chunk("avih", mainHeader) + streams) + beforeMovi + "LIST" +
                             Le32(moviSize) + "movi";
    return "RIFF" + Le32(static_cast<uint32_t>(body.size()) + moviSize) + body;
}

// A one-minute XviD and MP3 movie: 25 fps, 1500 frames, 640 x 480, XVID
// video of 60 s, an MP3 stream of 2500 frames of 1152 samples at 48 kHz
// (60 s, 128 kbit/s), and a movi list of 10000000 bytes.
const std::string kXvid = VideoStream("XVID", "XVID", 1, 25, 1500);
const std::string kMp3 = AudioStream(0x0055, 2, 48000, 16000, 1152, 48000, 2500);

std::string XvidMp3Movie(uint32_t streams, const std::string& streamLists, const std::string& beforeMovi = "")
{
    return Avi(MainHeader(40000, 1500, streams, 640, 480), streamLists, beforeMovi, 10000000);
}

// ---- running the analyser ----

using TestFiles::ScratchFile;

using Outcome = TestFiles::FormatRun;

Outcome RunAviFile(const std::string& path)
{
    return TestFiles::RunFormat<CAvi>(path);
}

Outcome RunAvi(const std::string& bytes)
{
    const ScratchFile file("crafted.avi", bytes);
    return RunAviFile(file.path);
}

const char* kXvidMp3Record =
    "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1205 subtitles=0\n"
    "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s";
}

// ---- real files made by ffmpeg (tests/data/make-avi.sh) ----

// Expected values checked against ffprobe (durations, sizes, rates, tags)
// and, for the bitrates, against the movi sizes and frame counts in the
// files: total = fps × movi bytes × 8 / (frames × 1000), rounded.
TEST(AviFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        // 26 frames at 25 fps, movi 12190 bytes: total 94, MP3 64.
        {"xvid-mp3.avi",
         "type=AVI Video duration=1 64x48 fps=25.000 codec=[XviD (4CC : XVID)] video=30 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 44100Hz 64kbps 1s"},
        // 25 frames, movi 16008: total 128, AC-3 96 (32 blocks of 1536 samples = 1.024 s).
        {"dx50-ac3.avi",
         "type=AVI Video duration=1 64x48 fps=25.000 codec=[DivX 5.0 (4CC : DX50)] video=32 subtitles=0\n"
         "audio=[AC3 (0x2000)] 2ch 48000Hz 96kbps 1s"},
        // 25 frames, movi 19072: total 153, PCM 16000 bytes/s = 128.
        {"msmpeg4v3-pcm.avi",
         "type=AVI Video duration=1 64x48 fps=25.000 codec=[S-Mpeg 4 version 3 (4CC : MP43)] video=25 "
         "subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        // 10 frames at 12.5 fps (0.8 s rounds to 1), movi 16062: total 161, MP2 64.
        {"mjpeg-mp2.avi",
         "type=AVI Video duration=1 64x48 fps=12.500 codec=[Motion JPEG avec tables de Huffman (4CC : MJPG)] "
         "video=97 subtitles=0\n"
         "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 1s"},
        // biCompression 0 and a zero handler: no code to show. 3 frames at
        // 5 fps (0.6 s rounds to 1), movi 6940: total 93.
        {"rawvideo.avi", "type=AVI Video duration=1 32x24 fps=5.000 codec=[Inconnu (4CC : )] video=93 subtitles=0"},
        // 6 frames at 5 fps, movi 25380: total 169 minus 32 and 128.
        {"huffyuv-2audio.avi",
         "type=AVI Video duration=1 32x24 fps=5.000 codec=[Huffman Lossless (4CC : HFYU)] video=9 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 22050Hz 32kbps 1s\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        // A camera's IDIT chunk in the header list, stepped over on the way
        // to movi. 10 frames at 10 fps, movi 17276: total 138, PCM 64.
        {"camera-mjpeg-idit.avi",
         "type=AVI Video duration=1 64x48 fps=10.000 codec=[Motion JPEG avec tables de Huffman (4CC : MJPG)] "
         "video=74 subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 64kbps 1s"},
        // Cut at 4 KB, inside the video stream list: the video headers
        // alone, and no bitrate (mediainfo reports the same video stream;
        // ffprobe gives up).
        {"xvid-mp3-cut-4096.avi",
         "type=AVI Video duration=1 64x48 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0"},
        // Variable-bitrate MP3 declared with nAvgBytesPerSec 0: its first
        // frames run at 192, 40 and 32 kbit/s, so no rate is known, and the
        // video's share of the total (67) is not known either.
        {"xvid-mp3vbr.avi",
         "type=AVI Video duration=1 64x48 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 44100Hz 0kbps 1s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CMediaInfo* info = nullptr;
        EXPECT_TRUE(TestFiles::Analyse(TestFiles::Data(std::string("avi/") + c.file), info));
        EXPECT_EQ(c.record, TestFiles::Summary(*info));
        delete info;
    }
}

TEST(AviFixtures, XmlReportOfAFile)
{
    const std::string path = TestFiles::Data("avi/mjpeg-mp2.avi");
    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, info));
    // 97 kbit/s over 64 × 48 pixels at 12.5 fps: 97000 / 38400 = 2.526 bits/px.
    EXPECT_EQ("<fichier>\r\n"
              "\t<nom>" + path + "</nom>\r\n"
              "\t<type>AVI Video</type>\r\n"
              "\t<video>\r\n"
              "\t\t<duree>0 h 0 min 1 s</duree>\r\n"
              "\t\t<resolution>64x48 (1.33:1)</resolution>\r\n"
              "\t\t<framerate>12.500 fps</framerate>\r\n"
              "\t\t<codec>Motion JPEG avec tables de Huffman (4CC : MJPG)</codec>\r\n"
              "\t\t<bitrate>97 kbits/s</bitrate>\r\n"
              "\t\t<qualite>2.526 bits/px</qualite>\r\n"
              "\t</video>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>0 h 0 min 1 s</duree>\r\n"
              "\t\t<canaux>1</canaux>\r\n"
              "\t\t<frequence>48000 Hz</frequence>\r\n"
              "\t\t<codec>MPEG-Layer1/2 (0x0050)</codec>\r\n"
              "\t\t<bitrate>64 kbits/s</bitrate>\r\n"
              "\t</audio>\r\n"
              "\t<sous-titres>0</sous-titres>\r\n"
              "</fichier>\r\n",
              XmlReport(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info));
    delete info;
}

// ---- the signature ----

TEST(AviSignature, OnlyRiffAviWithHeaderListAndMainHeader)
{
    const std::string good = XvidMp3Movie(2, kXvid + kMp3);
    struct Case
    {
        const char* name;
        size_t offset;
        const char* replacement;
    };
    const Case rejected[] = {
        {"RIFF WAVE", 8, "WAVE"},
        {"RIFF AVIX", 8, "AVIX"},
        {"lower-case riff", 0, "riff"},
        {"RIFX", 0, "RIFX"},
        {"first chunk not LIST", 12, "JUNK"},
        {"first list not hdrl", 20, "movi"},
        {"header list without avih", 24, "strl"},
    };
    for (const Case& c : rejected)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        bytes.replace(c.offset, 4, c.replacement);
        const Outcome outcome = RunAvi(bytes);
        EXPECT_FALSE(outcome.opened);
        EXPECT_EQ("type= duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0", outcome.record);
    }
    EXPECT_FALSE(RunAvi(good.substr(0, 27)).opened);
    EXPECT_FALSE(RunAvi("").opened);
    const ScratchFile other("other.avi", "");
    EXPECT_FALSE(RunAviFile(other.dir + "/missing.avi").opened);
    // 28 bytes are enough to open; Analyse then finds nothing to read.
    const Outcome shortFile = RunAvi(good.substr(0, 28));
    EXPECT_TRUE(shortFile.opened);
    EXPECT_FALSE(shortFile.analysed);
}

// ---- the headers and the walk to movi ----

TEST(AviAnalyse, OneMinuteXvidMp3Movie)
{
    const Outcome outcome = RunAvi(XvidMp3Movie(2, kXvid + kMp3));
    EXPECT_TRUE(outcome.opened);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ(kXvidMp3Record, outcome.record);
}

TEST(AviAnalyse, ChunksBeforeMovi)
{
    // The walk to movi steps over any chunk that fits in the file. When it
    // finds no movi (a file cut or damaged before it), the headers are
    // still reported and only the video bitrate, which comes from the movi
    // size, is unknown.
    const char* const unknownBitrate =
        "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
        "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s";
    struct Case
    {
        const char* name;
        std::string beforeMovi;
        bool moviFound;
    };
    const std::string info = List("INFO", Chunk("ISFT", std::string("Lavf\0\0", 6)));
    const Case cases[] = {
        {"nothing", "", true},
        {"LIST INFO and JUNK", info + Chunk("JUNK", std::string(100, '\0')), true},
        {"segm", Chunk("segm", std::string(12, 'x')), true},
        // Cameras write the date of the shot there.
        {"IDIT", Chunk("IDIT", std::string("SAT DEC 14 10:00:00 2024\n\0", 26)), true},
        {"LIST odml", List("odml", Chunk("dmlh", std::string(248, '\0'))), true},
        {"idx1", Chunk("idx1", std::string(16, '\0')), true},
        {"lower-case junk", Chunk("junk", std::string(4, '\0')), true},
        // Declared 1, followed by the byte and its pad.
        {"JUNK of size 1 with its pad", "JUNK" + Le32(1) + std::string(2, '\0'), true},
        // An odd size with or without the pad byte that RIFF asks for.
        {"JUNK of size 3 without pad", "JUNK" + Le32(3) + std::string(3, '\0'), true},
        {"JUNK of size 3 with pad", "JUNK" + Le32(3) + std::string(4, '\0'), true},
        {"ISFT of odd size with pad", Chunk("ISFT", std::string("Lavf61\0", 7)) + std::string(1, '\0'), true},
        {"JUNK of size 0", "JUNK" + Le32(0), true},
        // A chunk reaching past the end of the file: cut inside it.
        {"JUNK past the end", "JUNK" + Le32(20000000), false},
        // 0xFFFFFFF8 would bring a 32-bit position back to this very chunk.
        {"JUNK wrapping 32 bits", "JUNK" + Le32(0xFFFFFFF8), false},
        // Bytes that are no chunk identifier: damaged.
        {"binary identifier", std::string("\x01\x02\x03\x04", 4) + Le32(4) + "abcd", false},
        {"JUNK of size 3 with two pad bytes", "JUNK" + Le32(3) + std::string(5, '\0'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(XvidMp3Movie(2, kXvid + kMp3, c.beforeMovi));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(c.moviFound ? kXvidMp3Record : unknownBitrate, outcome.record);
    }
    // No movi at all: the walk ends at the end of the file.
    std::string noMovi = XvidMp3Movie(2, kXvid + kMp3);
    const Outcome cut = RunAvi(noMovi.substr(0, noMovi.size() - 12));
    EXPECT_TRUE(cut.analysed);
    EXPECT_EQ(unknownBitrate, cut.record);
}

TEST(AviAnalyse, AudioRateFromTheStreamsFrames)
{
    // nAvgBytesPerSec 0: the rate comes from the frame headers that open
    // the stream's first chunks in movi ("01wb" for stream 1), when they
    // agree. Otherwise it stays 0, and so does the video's share.
    // Chunks of even size, which need no pad byte.
    const std::string frame128 = std::string("\xFF\xFB\x90\x64", 4) + std::string(414, '\0');
    const std::string frame160 = std::string("\xFF\xFB\xA0\x64", 4) + std::string(518, '\0');
    const std::string video = Chunk("00dc", std::string(100, 'v'));
    const std::string unknown =
        "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
        "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 0kbps 60s";
    struct Case
    {
        const char* name;
        uint16_t tag;
        std::string movi;
        std::string record;
    };
    const Case cases[] = {
        {"two frames at 128 kbit/s", 0x0055, video + Chunk("01wb", frame128) + video + Chunk("01wb", frame128),
         kXvidMp3Record},
        {"one frame, inside LIST rec", 0x0055, List("rec ", video + Chunk("01wb", frame128)), kXvidMp3Record},
        {"frames of two rates", 0x0055, Chunk("01wb", frame128) + Chunk("01wb", frame160), unknown},
        {"chunk that opens with no frame header", 0x0055, Chunk("01wb", "xx" + frame128), unknown},
        {"no audio chunk", 0x0055, video + video, unknown},
        // Another stream's chunks do not count.
        {"frames of stream 2 only", 0x0055, Chunk("02wb", frame128), unknown},
        // The first audio chunk behind 200 chunks of video.
        {"frames behind much video", 0x0055,
         [&] {
             std::string movi;
             for (int i = 0; i < 200; ++i)
                 movi += video;
             return movi + Chunk("01wb", frame128);
         }(),
         kXvidMp3Record},
        {"PCM", 0x0001, Chunk("01wb", frame128),
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[PCM (0x0001)] 2ch 48000Hz 0kbps 60s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string audio = AudioStream(c.tag, 2, 48000, 0, 1152, 48000, 2500);
        const Outcome outcome = RunAvi(XvidMp3Movie(2, kXvid + audio) + c.movi);
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AviAnalyse, StreamKindsAndCounts)
{
    const std::string second = VideoStream("DIVX", "DX50", 1001, 24000, 2400);  // 100.1 s
    const std::string ac3 = AudioStream(0x2000, 6, 48000, 48000, 1536, 48000, 1875);  // 384 kbit/s, 60 s
    struct Case
    {
        const char* name;
        uint32_t streams;
        std::string lists;
        bool analysed;
        const char* record;
    };
    const Case cases[] = {
        {"no stream", 0, "", true,
         "type=AVI Video duration=0 640x480 fps=25.000 codec=[] video=1333 subtitles=0"},
        {"audio only", 1, kMp3, true,
         "type=AVI Video duration=0 640x480 fps=25.000 codec=[] video=1205 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s"},
        {"two video streams: the second one wins", 2, kXvid + second, true,
         "type=AVI Video duration=100 640x480 fps=25.000 codec=[DivX 5.0 (4CC : DX50)] video=1333 "
         "subtitles=0"},
        {"text stream between two audio streams", 4, kXvid + kMp3 + TextStream() + ac3, true,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=821 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s\n"
         "audio=[AC3 (0x2000)] 6ch 48000Hz 384kbps 60s"},
        // The list beyond the count is stepped over by the walk.
        {"dwStreams too small", 1, kXvid + kMp3, true,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0"},
        // The third "stream" is the movi list, which is no "strlstrh".
        {"dwStreams too large", 3, kXvid + kMp3, false,
         "type= duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s"},
        {"dwStreams 0xFFFFFFFF", 0xFFFFFFFF, kXvid + kMp3, false,
         "type= duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(XvidMp3Movie(c.streams, c.lists));
        EXPECT_EQ(c.analysed, outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AviAnalyse, BrokenStreamLists)
{
    const std::string strh = Chunk("strh", StreamHeader("auds", std::string(4, '\0'), 1152, 48000, 2500));
    struct Case
    {
        const char* name;
        std::string lists;
        const char* record;
    };
    const Case cases[] = {
        {"stream list not LIST", Chunk("JUNK", "strl" + strh), "type= duration=0 640x480 fps=25.000 codec=[] video=0 subtitles=0"},
        {"list not strl", List("strx", strh), "type= duration=0 640x480 fps=25.000 codec=[] video=0 subtitles=0"},
        {"strl without strh first", List("strl", Chunk("JUNK", "") + strh),
         "type= duration=0 640x480 fps=25.000 codec=[] video=0 subtitles=0"},
        // The audio entry exists before its strf is checked, and stays zeroed.
        {"audio without strf", List("strl", strh + Chunk("strd", WaveFormat(0x55, 2, 48000, 16000))),
         "type= duration=0 640x480 fps=25.000 codec=[] video=0 subtitles=0\naudio=[] 0ch 0Hz 0kbps 0s"},
        // The video duration is written before its strf is checked.
        {"video without strf",
         List("strl", Chunk("strh", StreamHeader("vids", "XVID", 1, 25, 1500)) + Chunk("JUNK", BitmapInfo("XVID"))),
         "type= duration=60 640x480 fps=25.000 codec=[] video=0 subtitles=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(XvidMp3Movie(1, c.lists));
        EXPECT_TRUE(outcome.opened);
        EXPECT_FALSE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AviAnalyse, VideoCodecFallsBackToTheHandler)
{
    struct Case
    {
        std::string handler;
        std::string compression;
        const char* codec;
    };
    const Case cases[] = {
        {"DIVX", "XVID", "XviD (4CC : XVID)"},
        {"DIVX", "xvid", "XviD (4CC : xvid)"},
        {"DIVX", "ABCD", "DivX 4 (OpenDivX) (4CC : DIVX)"},
        {"WXYZ", "ABCD", "Inconnu (4CC : WXYZ)"},
        {"DIB ", std::string(4, '\0'), "Device Independent Bitmap (4CC : DIB )"},
        {std::string(4, '\0'), std::string(4, '\0'), "Inconnu (4CC : )"},
        // BI_RLE8 is the number 1, not a key of the table.
        {"mrle", std::string("\x01\0\0\0", 4), "Run Length Encoding (4CC : mrle)"},
        {std::string("DIB\0", 4), std::string(4, '\0'), "Inconnu (4CC : DIB)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codec);
        const Outcome outcome = RunAvi(XvidMp3Movie(1, VideoStream(c.handler, c.compression, 1, 25, 1500)));
        ASSERT_TRUE(outcome.analysed);
        EXPECT_EQ(std::string("type=AVI Video duration=60 640x480 fps=25.000 codec=[") + c.codec +
                      "] video=1333 subtitles=0",
                  outcome.record);
    }
}

// ---- arithmetic: rounding, zeros, infinities ----

TEST(AviAnalyse, RoundingAndDegenerateNumbers)
{
    struct Case
    {
        const char* name;
        uint32_t microSecPerFrame;
        uint32_t totalFrames;
        std::string lists;
        uint32_t moviSize;
        const char* record;
    };
    const Case cases[] = {
        // 23.976 fps; 1439 frames = 60.0184 s; total 23.976 × 7500000 × 8 / 1439000 = 999.7.
        {"NTSC film", 41708, 1439, VideoStream("XVID", "XVID", 1001, 24000, 1439), 7500000,
         "type=AVI Video duration=60 640x480 fps=23.976 codec=[XviD (4CC : XVID)] video=1000 subtitles=0"},
        // 60 frames at 24 fps are 2.5 s and round up to 3, 2.4999 s down to
        // 2. The main header's period (24.0 fps) agrees with the stream's.
        {"half second rounds up", 41667, 1500,
         VideoStream("XVID", "XVID", 1, 24, 60) + AudioStream(1, 1, 8000, 16000, 1, 10000, 24999), 10000000,
         "type=AVI Video duration=3 640x480 fps=24.000 codec=[XviD (4CC : XVID)] video=1152 subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 2s"},
        // 4294967295 × 4294967295 / 1 seconds does not fit 32 bits: the
        // video is there all the same (1 s), at the main header's rate, as
        // a rate of one frame per 136 years is no rate.
        {"huge duration", 40000, 1500, VideoStream("XVID", "XVID", 0xFFFFFFFF, 1, 0xFFFFFFFF), 10000000,
         "type=AVI Video duration=1 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0"},
        // 3600 × 0xFFFFFFFF / 0xFFFFFFFF: the 64-bit product stays exact.
        // The stream's 1 fps rules over the main header's 25: total
        // 1 × 10000000 × 8 / 1500000 = 53.3.
        {"large exact duration", 40000, 1500, VideoStream("XVID", "XVID", 0xFFFFFFFF, 0xFFFFFFFF, 3600), 10000000,
         "type=AVI Video duration=3600 640x480 fps=1.000 codec=[XviD (4CC : XVID)] video=53 subtitles=0"},
        // No length to tell, but a video stream all the same.
        {"dwRate 0", 40000, 1500, VideoStream("XVID", "XVID", 1, 0, 1500) + AudioStream(1, 1, 8000, 16000, 1, 0, 8000),
         10000000,
         "type=AVI Video duration=1 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1205 subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 0s"},
        {"dwTotalFrames 0", 40000, 0, kXvid + kMp3, 10000000,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 128kbps 60s"},
        // The stream header's 25 fps stands for the missing period.
        {"dwMicroSecPerFrame 0", 0, 1500, kXvid, 10000000,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0"},
        // Neither header gives a rate: an infinite rate times an empty movi
        // list is no number at all.
        {"dwMicroSecPerFrame 0, dwRate 0 and empty movi", 0, 1500, VideoStream("XVID", "XVID", 1, 0, 1500), 0,
         "type=AVI Video duration=1 640x480 fps=inf codec=[XviD (4CC : XVID)] video=0 subtitles=0"},
        // 1 fps, 4 GiB of movi, one frame: 34359738 kbit/s still fits. (The
        // RIFF size wraps, and the file's few bytes cannot hold 60 s: the
        // length is not known, the video there all the same.)
        {"largest total", 1000000, 1, VideoStream("XVID", "XVID", 1, 1, 60), 0xFFFFFFFF,
         "type=AVI Video duration=1 640x480 fps=1.000 codec=[XviD (4CC : XVID)] video=34359738 subtitles=0"},
        // 1000000 fps (beyond any stream rate believed): a total beyond 32
        // bits counts as 0.
        {"total beyond 32 bits", 1, 1, VideoStream("XVID", "XVID", 1, 1000000, 60000000), 0xFFFFFFFF,
         "type=AVI Video duration=1 640x480 fps=1000000.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0"},
        // An audio rate of 34 Gbit/s is no rate: not known (0), it leaves
        // the whole total to the video.
        {"audio rate beyond 1 Gbit/s", 40000, 1500, kXvid + AudioStream(1, 2, 48000, 0xFFFFFFFF, 1, 48000, 48000),
         10000000,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0\n"
         "audio=[PCM (0x0001)] 2ch 48000Hz 0kbps 1s"},
        // A sample rate no audio has (the field overwritten): not known.
        {"sample rate beyond 50 MHz", 40000, 1500, kXvid + AudioStream(1, 2, 0xFFFFFFFF, 16000, 1, 48000, 48000),
         10000000,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1205 subtitles=0\n"
         "audio=[PCM (0x0001)] 2ch 0Hz 128kbps 1s"},
        {"audio equal to the total", 40000, 1500, kXvid + AudioStream(1, 2, 48000, 166625, 1, 48000, 48000),
         10000000,
         "type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[PCM (0x0001)] 2ch 48000Hz 1333kbps 1s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t streams = c.lists.size() > kXvid.size() ? 2 : 1;
        const Outcome outcome =
            RunAvi(Avi(MainHeader(c.microSecPerFrame, c.totalFrames, streams, 640, 480), c.lists, "", c.moviSize));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AviAnalyse, HeadersAcrossReadBlocks)
{
    // The movi list header placed on and around the end of the first block
    // read (4096 bytes from offset 28), and a walk through a thousand empty
    // JUNK chunks.
    const std::string base = XvidMp3Movie(2, kXvid + kMp3);
    for (size_t moviAt = 4100; moviAt <= 4130; ++moviAt)
    {
        SCOPED_TRACE(moviAt);
        const size_t junk = moviAt - (base.size() - 12) - 8;
        const Outcome outcome = RunAvi(XvidMp3Movie(2, kXvid + kMp3, Chunk("JUNK", std::string(junk, '\0'))));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(kXvidMp3Record, outcome.record);
    }
    std::string empties;
    for (int i = 0; i < 1000; ++i)
        empties += "JUNK" + Le32(0);
    EXPECT_EQ(kXvidMp3Record, RunAvi(XvidMp3Movie(2, kXvid + kMp3, empties)).record);
}

TEST(BlockReader, ReadsLikeSeekAndReadOnTheFile)
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i % 251);
    MemorySource file(bytes);
    BlockReader reader(file, 10, 5000);
    unsigned char got[8];
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };

    ASSERT_EQ(4u, reader.Read(got, 4));
    EXPECT_EQ(at(10), got[0]);
    EXPECT_EQ(at(13), got[3]);
    EXPECT_EQ(14u, reader.Tell());
    // Across the end of the first block.
    ASSERT_TRUE(reader.Seek(4094));
    ASSERT_EQ(8u, reader.Read(got, 8));
    EXPECT_EQ(at(4094), got[0]);
    EXPECT_EQ(at(4101), got[7]);
    // Backwards, into the block read last.
    ASSERT_TRUE(reader.Seek(4090));
    ASSERT_EQ(4u, reader.Read(got, 4));
    EXPECT_EQ(at(4093), got[3]);
    // Two bytes left: the rest reads as zeros, then nothing.
    ASSERT_TRUE(reader.Seek(4998));
    ASSERT_EQ(2u, reader.Read(got, 4));
    EXPECT_EQ(at(4999), got[1]);
    EXPECT_EQ(0, got[2]);
    EXPECT_EQ(0u, reader.Read(got, 4));
    EXPECT_EQ(0, got[0]);
    // The end itself is a position; beyond it is not, and the cursor stays.
    EXPECT_TRUE(reader.Seek(5000));
    EXPECT_EQ(0u, reader.Read(got, 1));
    EXPECT_FALSE(reader.Seek(5001));
    EXPECT_EQ(5000u, reader.Tell());
    ASSERT_TRUE(reader.Seek(0));
    ASSERT_EQ(1u, reader.Read(got, 1));
    EXPECT_EQ(at(0), got[0]);
}

// ---- files cut short: missing bytes read as zeros, no byte at all fails ----

TEST(AviAnalyse, TruncatedHeadersReadAsZeros)
{
    const std::string whole = XvidMp3Movie(2, kXvid + kMp3);
    // Offsets: main header data at 32, width at 32 + 32; the audio strf
    // data lies 18 + 12 bytes before the movi list header (12 bytes).
    const size_t audioFormat = whole.size() - 12 - 18;
    struct Case
    {
        const char* name;
        size_t keep;
        const char* record;
    };
    const Case cases[] = {
        // Width 640 = 0x280 cut to its low byte 0x80.
        {"main header cut inside the width", 32 + 33,
         "type= duration=0 128x0 fps=25.000 codec=[] video=0 subtitles=0"},
        {"main header cut before the height", 32 + 36,
         "type= duration=0 640x0 fps=25.000 codec=[] video=0 subtitles=0"},
        {"main header cut after the frame period", 32 + 4,
         "type= duration=0 0x0 fps=25.000 codec=[] video=0 subtitles=0"},
        {"nothing after the main header size", 32, "type= duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        // nAvgBytesPerSec cut to its low byte 0x80 of 16000 (0x3E80): 1 kbit/s.
        {"audio format cut inside nAvgBytesPerSec", audioFormat + 9,
         "type= duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 48000Hz 1kbps 60s"},
        // wFormatTag read, nothing after it: the entry stays zeroed.
        {"audio format cut after wFormatTag", audioFormat + 2,
         "type= duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\n"
         "audio=[] 0ch 0Hz 0kbps 0s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(whole.substr(0, c.keep));
        EXPECT_TRUE(outcome.opened);
        EXPECT_FALSE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

// ---- files beyond 4 GiB (sparse, so they cost no disk) ----

TEST(AviAnalyse, FileLargerThanFourGiB)
{
    // A JUNK chunk of almost 4 GiB puts the movi list beyond the 32-bit range.
    const std::string head = XvidMp3Movie(2, kXvid + kMp3);
    const std::string start = head.substr(0, head.size() - 12) + "JUNK" + Le32(0xFFFFFF00);
    const uint64_t moviAt = start.size() + uint64_t(0xFFFFFF00);
    const ScratchFile file("big.avi", start);
    {
        std::fstream out(file.path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(moviAt));
        const std::string movi = "LIST" + Le32(10000000) + "movi";
        out.write(movi.data(), static_cast<std::streamsize>(movi.size()));
        // The movi data itself is a hole up to 5 GiB.
        out.seekp(static_cast<std::streamoff>(5ull << 30) - 1);
        out.put('\0');
    }
    struct stat st;
    ASSERT_EQ(0, stat(file.path.c_str(), &st));
    ASSERT_EQ(5ull << 30, static_cast<uint64_t>(st.st_size));
    const Outcome outcome = RunAviFile(file.path);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ(kXvidMp3Record, outcome.record);
}

// ---- through the chain and into the reports ----

TEST(AviChain, ControlBytesInTheCodeGiveWellFormedXml)
{
    const ScratchFile file("control.avi",
                           XvidMp3Movie(1, VideoStream(std::string("\x01\x1F\x7F<", 4), "ABCD", 1, 25, 1500)));
    const std::string& path = file.path;
    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, info));
    EXPECT_EQ(std::string("Inconnu (4CC : \x01\x1F\x7F<)"), info->GetVideoCodec());
    const std::string xml = XmlReport(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info);
    EXPECT_EQ("", XmlError("<?xml version=\"1.0\"?>\n" + xml));
    EXPECT_NE(std::string::npos, xml.find("\t\t<codec>Inconnu (4CC : ??\x7F&lt;)</codec>\r\n")) << xml;
    delete info;
}

TEST(AviChain, FailedAviNeverReachesTheMpegAudioSearch)
{
    // An AVI that announces three streams and holds two, whose JUNK holds
    // an MPEG-1 Layer III frame header (128 kbit/s, 44100 Hz, joint
    // stereo). The file is an AVI: it is never taken for MPEG audio, and no
    // track is made of its header bytes.
    const std::string junk = Chunk("JUNK", std::string("\xFF\xFB\x90\x64", 4) + std::string(60, '\0'));
    std::string bytes = XvidMp3Movie(3, kXvid + kMp3 + junk);
    bytes += std::string(1000, '\0');
    const ScratchFile file("avi-then-mp3.avi", bytes);

    CMediaInfo* info = nullptr;
    TestFiles::Analyse(file.path, info);
    EXPECT_STRNE("MPEG Audio", info->GetType());
    EXPECT_GE(1u, info->GetAudioTrackCount());
    delete info;

    // The same header inside a sound AVI: reported as AVI.
    const ScratchFile sound("avi-with-mp3-bytes.avi", XvidMp3Movie(2, kXvid + kMp3, junk) + std::string(1000, '\0'));
    ASSERT_TRUE(TestFiles::Analyse(sound.path, info));
    EXPECT_EQ(kXvidMp3Record, TestFiles::Summary(*info));
    delete info;
}

TEST(AviAnalyse, VideoIsThereWhateverItsLength)
{
    // Small writers declare a few frames, none at all, or no rate: the
    // stream header says a video is there, so the record keeps it (1 s).
    struct Case
    {
        const char* name;
        std::string video;
        const char* record;
    };
    const Case cases[] = {
        {"10 frames at 25 fps (0.4 s)", VideoStream("MJPG", "MJPG", 1, 25, 10),
         "type=AVI Video duration=1 640x480 fps=25.000 codec=[Motion JPEG avec tables de Huffman (4CC : MJPG)] "
         "video=1333 subtitles=0"},
        {"no frame", VideoStream("MJPG", "MJPG", 1, 25, 0),
         "type=AVI Video duration=1 640x480 fps=25.000 codec=[Motion JPEG avec tables de Huffman (4CC : MJPG)] "
         "video=1333 subtitles=0"},
        {"13 frames at 25 fps (0.52 s)", VideoStream("MJPG", "MJPG", 1, 25, 13),
         "type=AVI Video duration=1 640x480 fps=25.000 codec=[Motion JPEG avec tables de Huffman (4CC : MJPG)] "
         "video=1333 subtitles=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(Avi(MainHeader(40000, 1500, 1, 640, 480), c.video, "", 10000000));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AviAnalyse, StreamHeaderRateRulesOverAContradictingFramePeriod)
{
    // One writer stores a period of 33366 µs (29.971 fps) over a 25 fps
    // video stream: players, ffprobe and mediainfo take the stream's
    // 25 fps, and so does the total (25 × 10000000 × 8 / 1500000).
    struct Case
    {
        const char* name;
        uint32_t microSecPerFrame;
        std::string video;
        const char* fps;
    };
    const Case cases[] = {
        {"period of another rate", 33366, kXvid, "25.000"},
        {"period rounded to whole microseconds", 33367, VideoStream("XVID", "XVID", 1001, 30000, 1798), "29.970"},
        // A stream rate no video has (one frame in 136 years, 4 billion a
        // second) is the damaged field: the period stays.
        {"stream rate far too low", 40000, VideoStream("XVID", "XVID", 0xFFFFFFFF, 1, 1), "25.000"},
        {"stream rate far too high", 40000, VideoStream("XVID", "XVID", 1, 0xFFFFFFFF, 1), "25.000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(Avi(MainHeader(c.microSecPerFrame, 1500, 1, 640, 480), c.video, "", 10000000));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_NE(std::string::npos, outcome.record.find(std::string("fps=") + c.fps + " ")) << outcome.record;
    }
    const Outcome outcome = RunAvi(Avi(MainHeader(33366, 1500, 1, 640, 480), kXvid, "", 10000000));
    EXPECT_EQ("type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0",
              outcome.record);
}

TEST(AviAnalyse, AudioLengthFromTheBytesTheIndexCounts)
{
    // A PCM stream (2-byte samples at 8000 Hz) whose header declares 97 s
    // while its chunks, as "idx1" counts them, hold 24 s: the bytes rule.
    // Within 1 % the header's own length stays; so does it without an index.
    std::string strh = StreamHeader("auds", std::string(4, '\0'), 1, 8000, 97 * 8000);
    strh.replace(44, 4, Le32(2));  // dwSampleSize
    const std::string pcm = List("strl", Chunk("strh", strh) + Chunk("strf", WaveFormat(1, 1, 8000, 16000)));
    auto movie = [&](uint32_t chunkBytes, bool index) {
        std::string movi;
        std::string entries;
        for (uint32_t i = 0, offset = 4; i < 4; ++i)
        {
            movi += Chunk("01wb", std::string(chunkBytes, '\0')) + Chunk("00dc", std::string(10, 'v'));
            entries += "01wb" + Le32(0x10) + Le32(offset) + Le32(chunkBytes);
            offset += 8 + chunkBytes;
            entries += "00dc" + Le32(0x10) + Le32(offset) + Le32(10);
            offset += 8 + 10;
        }
        return Avi(MainHeader(40000, 4, 2, 640, 480), kXvid + pcm, "", static_cast<uint32_t>(4 + movi.size())) +
               movi + (index ? Chunk("idx1", entries) : "");
    };
    struct Case
    {
        const char* name;
        uint32_t chunkBytes;
        bool index;
        unsigned seconds;
    } cases[] = {
        {"24 s of bytes", 96000, true, 24},
        {"the declared length, within 1 %", 388000, true, 97},
        // Without an index the 97 s stand against 384 KB: no length known.
        {"no index", 96000, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAvi(movie(c.chunkBytes, c.index));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_NE(std::string::npos,
                  outcome.record.find("audio=[PCM (0x0001)] 1ch 8000Hz 128kbps " + std::to_string(c.seconds) + "s"))
            << outcome.record;
    }
}

TEST(AviAnalyse, PictureSizeNoFormatStores)
{
    // A main header side over 65535 pixels is a damaged field: the stream
    // format's BITMAPINFOHEADER (640 x 480) gives the picture then.
    for (uint32_t side : {0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(side);
        const Outcome outcome = RunAvi(Avi(MainHeader(40000, 1500, 1, side, 480), kXvid, "", 10000000));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ("type=AVI Video duration=60 640x480 fps=25.000 codec=[XviD (4CC : XVID)] video=1333 subtitles=0",
                  outcome.record);
    }
}
