// The Matroska and WebM analyser on files made by ffmpeg and mkvmerge, and
// on files built element by element.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "tests/ByteString.h"
#include "tests/TagChecks.h"
#include "app/FileNameEncoding.h"
#include "formats/matroska/CMatroska.h"
#include "formats/FileHead.h"
#include "model/CMediaInfo.h"
#include "report/TextReport.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
// ---- EBML building blocks ----

// An element ID as stored: its bytes without leading zeros (the length
// marker is part of the ID).
std::string Id(uint32_t id)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0)
            bytes += static_cast<char>((id >> shift) & 0xFF);
    return bytes;
}

// Sizes are written in 8 bytes: 0x01 and 7 bytes of value.
std::string Size(uint64_t size)
{
    std::string bytes(1, '\x01');
    for (int shift = 48; shift >= 0; shift -= 8)
        bytes += static_cast<char>((size >> shift) & 0xFF);
    return bytes;
}

const std::string kUnknownSize = "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF";

std::string El(uint32_t id, const std::string& data)
{
    return Id(id) + Size(data.size()) + data;
}

std::string Uint(uint32_t id, uint64_t value)
{
    std::string bytes;
    do
    {
        bytes.insert(bytes.begin(), static_cast<char>(value & 0xFF));
        value >>= 8;
    } while (value != 0);
    return El(id, bytes);
}

std::string Float(uint32_t id, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>((bits >> shift) & 0xFF);
    return El(id, bytes);
}

// Element IDs.
enum : uint32_t
{
    kEbml = 0x1A45DFA3,
    kDocType = 0x4282,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kInfo = 0x1549A966,
    kTimestampScale = 0x2AD7B1,
    kDuration = 0x4489,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackUid = 0x73C5,
    kTrackType = 0x83,
    kCodecId = 0x86,
    kCodecPrivate = 0x63A2,
    kDefaultDuration = 0x23E383,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kAudio = 0xE1,
    kSamplingFrequency = 0xB5,
    kOutputSamplingFrequency = 0x78B5,
    kChannels = 0x9F,
    kTags = 0x1254C367,
    kTag = 0x7373,
    kTargets = 0x63C0,
    kTagTrackUid = 0x63C5,
    kSimpleTag = 0x67C8,
    kTagName = 0x45A3,
    kTagString = 0x4487,
    kCluster = 0x1F43B675,
    kTimestamp = 0xE7,
    kVoid = 0xEC,
};

std::string Header(const std::string& docType)
{
    return El(kEbml, Uint(0x4286, 1) + Uint(0x42F7, 1) + Uint(0x42F2, 4) + Uint(0x42F3, 8) + El(kDocType, docType) +
                         Uint(0x4287, 4) + Uint(0x4285, 2));
}

// Duration in milliseconds with the default TimestampScale of 1 ms.
std::string Info(double milliseconds)
{
    return El(kInfo, Uint(kTimestampScale, 1000000) + Float(kDuration, milliseconds));
}

std::string VideoEntry(uint64_t uid, const std::string& codecId, uint64_t width, uint64_t height,
                       uint64_t frameNanoseconds, const std::string& codecPrivate = "")
{
    return El(kTrackEntry, Uint(kTrackNumber, uid) + Uint(kTrackUid, uid) + Uint(kTrackType, 1) +
                               El(kCodecId, codecId) + (codecPrivate.empty() ? "" : El(kCodecPrivate, codecPrivate)) +
                               Uint(kDefaultDuration, frameNanoseconds) +
                               El(kVideo, Uint(kPixelWidth, width) + Uint(kPixelHeight, height)));
}

std::string AudioEntry(uint64_t uid, const std::string& codecId, double rate, uint64_t channels,
                       const std::string& codecPrivate = "", double outputRate = 0.0)
{
    return El(kTrackEntry, Uint(kTrackNumber, uid) + Uint(kTrackUid, uid) + Uint(kTrackType, 2) +
                               El(kCodecId, codecId) + (codecPrivate.empty() ? "" : El(kCodecPrivate, codecPrivate)) +
                               El(kAudio, Float(kSamplingFrequency, rate) +
                                              (outputRate > 0.0 ? Float(kOutputSamplingFrequency, outputRate) : "") +
                                              Uint(kChannels, channels)));
}

std::string SubtitleEntry(uint64_t uid, const std::string& codecId)
{
    return El(kTrackEntry, Uint(kTrackNumber, uid) + Uint(kTrackUid, uid) + Uint(kTrackType, 0x11) +
                               El(kCodecId, codecId));
}

std::string StatisticsTag(uint64_t uid, const std::string& bps, const std::string& duration)
{
    auto simple = [](const std::string& name, const std::string& value) {
        return El(kSimpleTag, El(kTagName, name) + El(kTagString, value));
    };
    return El(kTag, El(kTargets, Uint(kTagTrackUid, uid)) + simple("BPS", bps) + simple("DURATION", duration) +
                        simple("NUMBER_OF_BYTES", "1000"));
}

std::string Cluster()
{
    return El(kCluster, Uint(kTimestamp, 0) + std::string("\xA3\x85\x81\x00\x00\x80\x00", 7));
}

using TestFiles::ScratchFile;

using Outcome = TestFiles::FormatRun;

Outcome RunMatroskaFile(const std::string& path)
{
    return TestFiles::RunFormat<CMatroska>(path);
}

Outcome RunMatroska(const std::string& bytes)
{
    const ScratchFile file("crafted.mkv", bytes);
    return RunMatroskaFile(file.path);
}

// Removes a scratch file at the end of the scope, also after a failed
// assertion.
struct RemovedAtEnd
{
    ~RemovedAtEnd() { std::remove(path.c_str()); }
    const std::string path;
};

// A scratch path in memory where the system offers it: the cut and flip
// tests write some ten thousand files.
std::string ScratchPath(const std::string& name)
{
    struct stat shm;
    const std::string dir = stat("/dev/shm", &shm) == 0 ? "/dev/shm" : TestFiles::TempDir();
    return dir + "/vimetra-" + name + "-" + std::to_string(getpid()) + ".mkv";
}

// Bytes this process has read from files so far (the kernel's count).
uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Writes head at the start of path, tail at offset, and makes the file
// length bytes long; what lies between is a hole that costs no disk.
void WriteSparse(const std::string& path, const std::string& head, uint64_t offset, const std::string& tail,
                 uint64_t length)
{
    TestFiles::WriteFile(path, head);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.seekp(static_cast<std::streamoff>(length) - 1);
    out.put('\0');
}
}

// ---- real files (tests/data/make-matroska.sh) ----

// Checked field by field against ffprobe and mediainfo: durations, sizes,
// rates, channels, frame rates, track and subtitle counts, and the BPS and
// DURATION tags that mkvmerge writes. Without statistics tags the video
// bitrate is the whole file's rate less the audio bitrates known.
TEST(MatroskaFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        // BPS 21276, 31806 and 64000; DURATION 2.000, 2.026 and 2.016 s.
        {"h264-2audio-srt.mkv",
         "type=Matroska Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : V_MPEG4/ISO/AVC)] video=21 "
         "subtitles=1\n"
         "audio=[AAC (0x00FF)] 2ch 48000Hz 32kbps 2s\n"
         "audio=[AC3 (0x2000)] 1ch 48000Hz 64kbps 2s"},
        // AAC's headers state no bitrate: the video's share of the file's
        // 142 kbit/s is unknown (0), not 142 less the AC-3's 64.
        {"h264-2audio-srt-nostats.mkv",
         "type=Matroska Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : V_MPEG4/ISO/AVC)] video=0 "
         "subtitles=1\n"
         "audio=[AAC (0x00FF)] 2ch 48000Hz 0kbps 2s\n"
         "audio=[AC3 (0x2000)] 1ch 48000Hz 64kbps 2s"},
        // The Vorbis identification header's nominal 48 kbit/s; the file's
        // 16753 bytes over 2.003 s are 67 kbit/s.
        {"vp8-vorbis.webm",
         "type=WebM Video duration=2 64x48 fps=25.000 codec=[VP8 (4CC : V_VP8)] video=19 subtitles=0\n"
         "audio=[Vorbis] 1ch 44100Hz 48kbps 2s"},
        // Opus states no bitrate either.
        {"vp9-opus.webm",
         "type=WebM Video duration=2 64x48 fps=25.000 codec=[VP9 (4CC : V_VP9)] video=0 subtitles=0\n"
         "audio=[Opus (0x704F)] 2ch 48000Hz 0kbps 2s"},
        // 11628 bytes over 2.025 s: 46 kbit/s, less the MP3 frames' 32.
        {"mpeg4-mp3.mkv",
         "type=Matroska Video duration=2 64x48 fps=12.500 codec=[MPEG-4 Video (4CC : V_MPEG4/ISO/ASP)] video=14 "
         "subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 44100Hz 32kbps 2s"},
        // BPS 98796.
        {"flac.mka",
         "type=Matroska Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[FLAC (0xF1AC)] 1ch 44100Hz 99kbps 2s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CMediaInfo* info = nullptr;
        EXPECT_TRUE(TestFiles::Analyse(TestFiles::Data(std::string("matroska/") + c.file), info));
        EXPECT_EQ(c.record, TestFiles::Summary(*info));
        delete info;
    }
}

TEST(MatroskaFixtures, LiveRecordingWithoutDurationLastsToItsLastBlock)
{
    // ffmpeg writing to a pipe: no Duration, no Cues, Clusters of unknown
    // size, as a browser's MediaRecorder writes them. The last Cluster at
    // the end of the file tells how long it plays (ffprobe and mediainfo
    // give no duration; both read 25 fps, 2 channels at 48 kHz).
    const std::string path = TestFiles::Data("matroska/live.webm");
    const Outcome outcome = RunMatroskaFile(path);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ("type=WebM Video duration=2 64x48 fps=25.000 codec=[VP8 (4CC : V_VP8)] video=0 subtitles=0\n"
              "audio=[Opus (0x704F)] 2ch 48000Hz 0kbps 2s",
              outcome.record);
}

TEST(MatroskaFixtures, TextReportOfAFile)
{
    const std::string path = TestFiles::Data("matroska/h264-2audio-srt.mkv");
    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, info));
    // 21 kbit/s over 64 × 48 pixels at 25 fps: 21000 / 76800 = 0.273 bits/px.
    EXPECT_EQ("Fichier : " + path + "\r\n"
              "Type : Matroska Video\r\n"
              "\r\n"
              "Video : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
              "\tR\xC3\xA9solution : 64x48 (1.33:1)\r\n"
              "\tFramerate : 25.000 fps\r\n"
              "\tCodec vid\xC3\xA9o : H.264/AVC (4CC : V_MPEG4/ISO/AVC)\r\n"
              "\tBitrate : 21 kbits/s\r\n"
              "\tQualit\xC3\xA9 : 0.273 bits/px\r\n"
              "\r\n"
              "Audio : \r\n"
              "- Piste 1 : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
              "\tNombre de canaux : 2\r\n"
              "\tFr\xC3\xA9quence : 48000 Hz\r\n"
              "\tCodec audio : AAC (0x00FF)\r\n"
              "\tBitrate : 32 kbits/s\r\n"
              "- Piste 2 : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
              "\tNombre de canaux : 1\r\n"
              "\tFr\xC3\xA9quence : 48000 Hz\r\n"
              "\tCodec audio : AC3 (0x2000)\r\n"
              "\tBitrate : 64 kbits/s\r\n"
              "\r\n"
              "Nombre de pistes sous-titres : 1",
              TextReport(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info));
    delete info;
}

// ---- the signature ----

TEST(MatroskaSignature, EbmlHeaderWithMatroskaOrWebmDocType)
{
    const std::string segment = El(kSegment, Info(10500) + El(kTracks, AudioEntry(1, "A_OPUS", 48000, 2)));
    struct Case
    {
        const char* name;
        std::string bytes;
        bool opened;
        bool analysed;
    };
    const Case cases[] = {
        {"matroska", Header("matroska") + segment, true, true},
        {"webm", Header("webm") + segment, true, true},
        {"another EBML document type", Header("mka") + segment, false, false},
        {"no document type", El(kEbml, Uint(0x4286, 1)) + segment, false, false},
        {"no EBML magic", "RIFF" + segment, false, false},
        // Cut inside the header: still EBML, claimed but not analysed.
        {"header cut short", Header("matroska").substr(0, 20), true, false},
        {"magic alone", Header("matroska").substr(0, 4), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunMatroska(c.bytes);
        EXPECT_EQ(c.opened, outcome.opened);
        EXPECT_EQ(c.analysed, outcome.analysed);
    }
}

// ---- tracks and codecs ----

TEST(MatroskaAnalyse, CodecIdsAndTheirTexts)
{
    // BITMAPINFOHEADER with XVID; WAVEFORMATEX with 0x0161 (WMA), stereo
    // 44.1 kHz, 16000 bytes/s.
    const std::string bitmap = Le32(40) + Le32(320) + Le32(240) + Le16(1) + Le16(24) + "XVID" + std::string(20, '\0');
    const std::string wave = Le16(0x0161) + Le16(2) + Le32(44100) + Le32(16000) + Le16(4) + Le16(16) + Le16(0);
    struct Case
    {
        const char* name;
        std::string track;
        const char* record;
    };
    const Case cases[] = {
        {"AVI compression code", VideoEntry(1, "V_MS/VFW/FOURCC", 320, 240, 40000000, bitmap),
         "codec=[XviD (4CC : XVID)]"},
        {"HEVC", VideoEntry(1, "V_MPEGH/ISO/HEVC", 320, 240, 40000000), "codec=[H.265/HEVC (4CC : V_MPEGH/ISO/HEVC)]"},
        {"AV1", VideoEntry(1, "V_AV1", 320, 240, 40000000), "codec=[AV1 (4CC : V_AV1)]"},
        {"Motion JPEG", VideoEntry(1, "V_MJPEG", 320, 240, 40000000),
         "codec=[Motion JPEG avec tables de Huffman (4CC : V_MJPEG)]"},
        {"unknown video", VideoEntry(1, "V_NOVEL", 320, 240, 40000000), "codec=[Inconnu (4CC : V_NOVEL)]"},
        {"control bytes", VideoEntry(1, std::string("V_\x01<\xFF", 5), 320, 240, 40000000),
         "codec=[Inconnu (4CC : V_?<?)]"},
        {"WAVE format tag", AudioEntry(2, "A_MS/ACM", 44100, 2, wave), "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps"},
        {"HE-AAC with its output rate", AudioEntry(2, "A_AAC/MPEG4/LC/SBR", 24000, 2, "", 48000),
         "audio=[AAC (0x00FF)] 2ch 48000Hz"},
        {"E-AC-3", AudioEntry(2, "A_EAC3", 48000, 6), "audio=[E-AC-3] 6ch 48000Hz"},
        {"DTS", AudioEntry(2, "A_DTS", 48000, 6), "audio=[DTS (Dolby) (0x2001)] 6ch"},
        {"MPEG Layer II", AudioEntry(2, "A_MPEG/L2", 48000, 2), "audio=[MPEG-Layer1/2 (0x0050)]"},
        // 48000 Hz × 2 channels × 16 bits.
        {"PCM", El(kTrackEntry, Uint(kTrackNumber, 2) + Uint(kTrackUid, 2) + Uint(kTrackType, 2) +
                                    El(kCodecId, "A_PCM/INT/LIT") +
                                    El(kAudio, Float(kSamplingFrequency, 48000) + Uint(kChannels, 2) +
                                                   Uint(0x6264, 16))),
         "audio=[PCM (0x0001)] 2ch 48000Hz 1536kbps"},
        {"TrueHD", AudioEntry(2, "A_TRUEHD", 48000, 8), "audio=[TrueHD] 8ch"},
        {"ALAC", AudioEntry(2, "A_ALAC", 44100, 2), "audio=[ALAC] 2ch"},
        {"unknown audio", AudioEntry(2, "A_NOVEL", 44100, 2), "audio=[Inconnu (A_NOVEL)] 2ch"},
        {"subtitles", SubtitleEntry(3, "S_TEXT/ASS") + SubtitleEntry(4, "S_HDMV/PGS"), "subtitles=2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A video track first, so that every record has one.
        const std::string video = c.track.find("V_") == std::string::npos
                                      ? VideoEntry(9, "V_VP8", 64, 48, 40000000)
                                      : "";
        const Outcome outcome =
            RunMatroska(Header("matroska") + El(kSegment, Info(4000) + El(kTracks, video + c.track) + Cluster()));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_NE(std::string::npos, outcome.record.find(c.record)) << outcome.record;
    }
}

TEST(MatroskaAnalyse, StatisticsTagsGiveBitratesAndDurations)
{
    // Tags for both tracks; the video's DURATION 9.6 s rounds to 10.
    const std::string tags = El(kTags, StatisticsTag(1, "1500000", "00:00:09.600000000") +
                                           StatisticsTag(2, "96400", "00:01:01.400000000"));
    const std::string tracks =
        El(kTracks, VideoEntry(1, "V_MPEG4/ISO/AVC", 1280, 720, 41708333) + AudioEntry(2, "A_AAC", 48000, 2));
    const Outcome outcome = RunMatroska(Header("matroska") + El(kSegment, Info(61400) + tracks + tags + Cluster()));
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ("type=Matroska Video duration=10 1280x720 fps=23.976 codec=[H.264/AVC (4CC : V_MPEG4/ISO/AVC)] "
              "video=1500 subtitles=0\n"
              "audio=[AAC (0x00FF)] 2ch 48000Hz 96kbps 61s",
              outcome.record);
}

TEST(MatroskaAnalyse, TimestampScaleAndMissingValues)
{
    struct Case
    {
        const char* name;
        std::string segment;
        bool analysed;
        const char* record;
    };
    // Duration 700 units of 10 ms: 7 s.
    const std::string scaled = El(kInfo, Uint(kTimestampScale, 10000000) + Float(kDuration, 700));
    const std::string audio = El(kTracks, AudioEntry(1, "A_VORBIS", 44100, 2));
    const Case cases[] = {
        {"scale of 10 ms", scaled + audio, true, "audio=[Vorbis] 2ch 44100Hz"},
        {"no duration", El(kInfo, Uint(kTimestampScale, 1000000)) + audio, false, ""},
        {"no tracks", Info(5000) + Cluster(), false, ""},
        {"subtitles alone", Info(5000) + El(kTracks, SubtitleEntry(1, "S_TEXT/UTF8")), true,
         "type=Matroska Video duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=1"},
        // Tracks come before the Cluster; what follows it is never read.
        {"tracks after the first cluster", Info(5000) + Cluster() + audio, false, ""},
        // Channels and rate default to 1 and 8000 Hz.
        {"audio without its settings",
         Info(5000) + El(kTracks, El(kTrackEntry, Uint(kTrackUid, 1) + Uint(kTrackType, 2) + El(kCodecId, "A_FLAC"))),
         true, "audio=[FLAC (0xF1AC)] 1ch 8000Hz"},
        // A video of 0.3 s keeps a video section.
        {"video shorter than half a second",
         Info(300) + El(kTracks, VideoEntry(1, "V_VP8", 64, 48, 40000000)), true, "type=Matroska Video duration=1 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunMatroska(Header("matroska") + El(kSegment, c.segment));
        EXPECT_EQ(c.analysed, outcome.analysed);
        if (c.analysed)
        {
            EXPECT_NE(std::string::npos, outcome.record.find(c.record)) << outcome.record;
        }
    }
}

// A second Tracks element adds no tracks.
TEST(MatroskaAnalyse, OnlyTheFirstTracksElementIsRead)
{
    const std::string first = El(kTracks, AudioEntry(1, "A_VORBIS", 44100, 2));
    const std::string second = El(kTracks, AudioEntry(2, "A_FLAC", 48000, 6));
    const Outcome outcome = RunMatroska(Header("matroska") + El(kSegment, Info(5000) + first + second));
    EXPECT_TRUE(outcome.analysed);
    EXPECT_NE(std::string::npos, outcome.record.find("\naudio=[Vorbis] 2ch 44100Hz")) << outcome.record;
    EXPECT_EQ(std::string::npos, outcome.record.find("FLAC")) << outcome.record;
}

TEST(MatroskaAnalyse, ConstantBitrateAudioFromItsFirstFrames)
{
    // Blocks of track 2 in the first Cluster: MPEG-1 Layer III frame headers
    // of 128 kbit/s (FF FB 90), 160 kbit/s (FF FB A0); AC-3 at 48 kHz with
    // frmsizecod 20 (192 kbit/s), bitstream ID 8.
    const std::string mp3At128 = "\xFF\xFB\x90\x64";
    const std::string mp3At160 = "\xFF\xFB\xA0\x64";
    const std::string ac3 = std::string("\x0B\x77\x00\x00\x14\x40", 6);
    auto simpleBlock = [](const std::string& frames, char flags) {
        return El(0xA3, std::string("\x82\x00\x00", 3) + flags + frames);
    };
    auto blockGroup = [](const std::string& frames) {
        return El(0xA0, El(0xA1, std::string("\x82\x00\x00\x00", 4) + frames));
    };
    const std::string videoBlock = El(0xA3, std::string("\x81\x00\x00\x80", 4) + std::string(100, '\0'));
    struct Case
    {
        const char* name;
        const char* codecId;
        std::string blocks;
        const char* record;
    };
    const Case cases[] = {
        {"MP3, plain blocks", "A_MPEG/L3", simpleBlock(mp3At128, 0) + videoBlock + simpleBlock(mp3At128, 0),
         "128kbps"},
        // Xiph lacing: 3 frames, sizes 300 (255 + 45) and 2 for the first two.
        {"MP3, Xiph lacing", "A_MPEG/L3", simpleBlock(std::string("\x02\xFF\x2D\x02", 4) + mp3At128, 2),
         "128kbps"},
        // EBML lacing: 2 frames, the first of 0x100 bytes in a 2-byte size.
        {"AC-3, EBML lacing in a block group", "A_AC3", blockGroup(ac3) +
             simpleBlock(std::string("\x01\x41\x00", 3) + ac3, 6), "192kbps"},
        {"MP3, bitrates that vary", "A_MPEG/L3", simpleBlock(mp3At128, 0) + simpleBlock(mp3At160, 0), "0kbps"},
        {"no frame header", "A_MPEG/L3", simpleBlock("\x00\x00\x00\x00", 0), "0kbps"},
    };
    // An audio file whose MP3 frames vary: the whole file's rate.
    const std::string vbr = Header("matroska") +
                            El(kSegment, Info(1000) + El(kTracks, AudioEntry(2, "A_MPEG/L3", 48000, 2)) +
                                             El(kCluster, Uint(kTimestamp, 0) + simpleBlock(mp3At128, 0) +
                                                              simpleBlock(mp3At160, 0)));
    // Its bytes × 8 over 1 s, in kbit/s.
    EXPECT_NE(std::string::npos,
              RunMatroska(vbr).record.find("48000Hz " + std::to_string((vbr.size() * 8 + 500) / 1000) + "kbps"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tracks = El(kTracks, VideoEntry(1, "V_VP8", 64, 48, 40000000) + AudioEntry(2, c.codecId, 48000, 2));
        const Outcome outcome = RunMatroska(Header("matroska") +
                                            El(kSegment, Info(4000) + tracks + El(kCluster, Uint(kTimestamp, 0) + c.blocks)));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_NE(std::string::npos, outcome.record.find("48000Hz " + std::string(c.record))) << outcome.record;
    }
}

// ---- where the headers are ----

TEST(MatroskaAnalyse, LiveRecordingWithUnknownSizes)
{
    // Segment and Clusters of unknown size, as a live writer leaves them.
    const std::string cluster = Id(kCluster) + kUnknownSize + Uint(kTimestamp, 0);
    const std::string bytes = Header("webm") + Id(kSegment) + kUnknownSize + Info(10500) +
                              El(kTracks, VideoEntry(1, "V_VP9", 640, 360, 40000000) +
                                              AudioEntry(2, "A_OPUS", 48000, 2)) +
                              cluster + cluster;
    const Outcome outcome = RunMatroska(bytes);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ(0u, outcome.record.find("type=WebM Video duration=11 640x360 fps=25.000 codec=[VP9 (4CC : V_VP9)]"))
        << outcome.record;
    EXPECT_NE(std::string::npos, outcome.record.find("audio=[Opus (0x704F)] 2ch 48000Hz 0kbps 11s"));

    // Tracks of unknown size end where the Cluster begins.
    const std::string openTracks = Header("webm") + Id(kSegment) + kUnknownSize + Info(10500) + Id(kTracks) +
                                   kUnknownSize + AudioEntry(2, "A_OPUS", 48000, 2) + cluster;
    EXPECT_NE(std::string::npos, RunMatroska(openTracks).record.find("audio=[Opus (0x704F)] 2ch 48000Hz"));
}

namespace
{
// A SimpleBlock of track 1 at relative time rel, one byte of frame.
std::string SimpleBlock(int16_t rel)
{
    return El(0xA3, "\x81" + ByteString::Be16(static_cast<uint16_t>(rel)) + std::string("\x80\x00", 2));
}
}

TEST(MatroskaAnalyse, DurationFromTheLastCluster)
{
    const std::string open = Id(kCluster) + kUnknownSize;
    const std::string noDuration = El(kInfo, Uint(kTimestampScale, 1000000));
    const std::string tracks = El(kTracks, AudioEntry(1, "A_OPUS", 48000, 2));
    struct Case
    {
        const char* name;
        std::string segment;
        const char* audio;  // "" when not analysed
    };
    const Case cases[] = {
        // 9000 ms + the latest block, 1200 ms: 10.2 s.
        {"clusters of unknown size", noDuration + tracks + open + Uint(kTimestamp, 0) + SimpleBlock(0) + open +
                                         Uint(kTimestamp, 9000) + SimpleBlock(1200) + SimpleBlock(40),
         " 10s"},
        // A BlockGroup last, then Cues and Tags after the last Cluster.
        {"a block group, then cues", noDuration + tracks + El(kCluster, Uint(kTimestamp, 0) + SimpleBlock(0)) +
                                        El(kCluster, Uint(kTimestamp, 3000) + El(0xA0, El(0xA1, std::string(
                                                                                          "\x81\x01\x90\x80\x00", 5)))) +
                                        El(0x1C53BB6B, std::string(40, '\0')),
         " 3s"},
        // Units of 10 ms: (700 + 50) × 10 ms.
        {"a timestamp scale of 10 ms", El(kInfo, Uint(kTimestampScale, 10000000)) + tracks +
                                           El(kCluster, Uint(kTimestamp, 700) + SimpleBlock(50)),
         " 8s"},
        // A Cluster with no block, or no Timestamp, says nothing.
        {"no block", noDuration + tracks + El(kCluster, Uint(kTimestamp, 700)), ""},
        {"no timestamp", noDuration + tracks + El(kCluster, SimpleBlock(50)), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunMatroska(Header("webm") + Id(kSegment) + kUnknownSize + c.segment);
        EXPECT_EQ(*c.audio != '\0', outcome.analysed);
        if (*c.audio != '\0')
        {
            EXPECT_NE(std::string::npos, outcome.record.find(std::string("kbps") + c.audio))
                << outcome.record;
        }
    }

    // 100 GB of Clusters: only the end of the file is read, whether or not
    // a Cluster lies there.
    const std::string head = Header("webm") + Id(kSegment) + kUnknownSize + noDuration + tracks + open +
                             Uint(kTimestamp, 0) + SimpleBlock(0);
    const std::string path = ScratchPath("tail");
    const RemovedAtEnd removed{path};
    const uint64_t length = 100ull << 30;
    const std::string last = open + Uint(kTimestamp, 3600000) + SimpleBlock(500);
    WriteSparse(path, head, length - last.size() - 1000, last, length);
    uint64_t before = BytesRead();
    EXPECT_NE(std::string::npos, RunMatroskaFile(path).record.find("kbps 3601s"));
    EXPECT_LT(BytesRead() - before, 4u << 20);
    WriteSparse(path, head, 0, head, length);
    before = BytesRead();
    EXPECT_FALSE(RunMatroskaFile(path).analysed);
    EXPECT_LT(BytesRead() - before, 4u << 20);
}

// No DefaultDuration and no statistics tags: the frame rate is measured
// from the times of the video blocks in the first Cluster.
TEST(MatroskaAnalyse, FrameRateFromTheFirstClusterBlocks)
{
    const std::string video = El(kTrackEntry, Uint(kTrackNumber, 1) + Uint(kTrackUid, 1) + Uint(kTrackType, 1) +
                                                  El(kCodecId, "V_MPEG4/ISO/AVC") +
                                                  El(kVideo, Uint(kPixelWidth, 64) + Uint(kPixelHeight, 48)));
    // A block of track 2 (audio) between the frames counts for nothing.
    const std::string audioBlock = El(0xA3, std::string("\x82\x00\x05\x80\x00", 5));
    struct Case
    {
        const char* name;
        std::string blocks;
        const char* fps;
    };
    const Case cases[] = {
        // Frames in decoding order (a B-frame): 0, 80, 40, 120 ms... at
        // 40 ms: 25 fps.
        {"25 fps with reordering",
         SimpleBlock(0) + audioBlock + SimpleBlock(80) + SimpleBlock(40) + SimpleBlock(120) + SimpleBlock(160),
         "fps=25.000"},
        {"one frame", SimpleBlock(0) + audioBlock, "fps=0.000"},
        {"frames of one time", SimpleBlock(40) + SimpleBlock(40), "fps=0.000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunMatroska(Header("matroska") +
                                            El(kSegment, Info(5000) + El(kTracks, video + AudioEntry(2, "A_OPUS", 48000, 2)) +
                                                             El(kCluster, Uint(kTimestamp, 1000) + c.blocks)));
        EXPECT_NE(std::string::npos, outcome.record.find(std::string("duration=5 64x48 ") + c.fps)) << outcome.record;
    }
}

TEST(MatroskaAnalyse, HeadersBehindFourGiBOfClustersThroughTheSeekHead)
{
    // SeekHead in front; one Cluster of almost 4 GiB (a hole); Info, Tracks
    // and Tags behind it. Only the headers may be read: a few KiB.
    const uint64_t clusterSize = 0xFFFFFF00ull;
    const std::string tracks =
        El(kTracks, VideoEntry(7, "V_VP9", 1920, 1080, 16683333) + AudioEntry(8, "A_OPUS", 48000, 6));
    const std::string tail = Info(3723000) + tracks + El(kTags, StatisticsTag(8, "256000", "01:02:03.000000000"));
    // Positions in 8 bytes, so that the SeekHead's size does not depend on them.
    auto seek = [](uint32_t id, uint64_t position) {
        std::string bytes;
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>((position >> shift) & 0xFF);
        return El(kSeek, El(kSeekId, Id(id)) + El(kSeekPosition, bytes));
    };
    // SeekHead of fixed size, Cluster right after it.
    const uint64_t seekHeadSize = El(kSeekHead, seek(kInfo, 0) + seek(kTracks, 0) + seek(kTags, 0)).size();
    const uint64_t clusterHeader = Id(kCluster).size() + 8;
    const uint64_t infoAt = seekHeadSize + clusterHeader + clusterSize;
    const uint64_t tracksAt = infoAt + Info(3723000).size();
    const uint64_t tagsAt = tracksAt + tracks.size();
    const std::string seekHead = El(kSeekHead, seek(kInfo, infoAt) + seek(kTracks, tracksAt) + seek(kTags, tagsAt));
    ASSERT_EQ(seekHeadSize, seekHead.size());
    const std::string head = Header("matroska") + Id(kSegment) + Size(infoAt + tail.size()) + seekHead +
                             Id(kCluster) + Size(clusterSize) + Uint(kTimestamp, 0);
    const uint64_t segmentData = Header("matroska").size() + 4 + 8;

    const ScratchFile file("big.mkv", "");
    WriteSparse(file.path, head, segmentData + infoAt, tail, segmentData + infoAt + tail.size());
    struct stat st;
    ASSERT_EQ(0, stat(file.path.c_str(), &st));
    ASSERT_GT(static_cast<uint64_t>(st.st_size), 4ull << 30);

    const uint64_t before = BytesRead();
    const Outcome outcome = RunMatroskaFile(file.path);
    const uint64_t read = BytesRead() - before;
    EXPECT_TRUE(outcome.analysed);
    // No statistics for the video: the file's 4 GiB over 3723 s are 9229
    // kbit/s, less the audio's 256.
    EXPECT_EQ("type=Matroska Video duration=3723 1920x1080 fps=59.940 codec=[VP9 (4CC : V_VP9)] video=8973 "
              "subtitles=0\n"
              "audio=[Opus (0x704F)] 6ch 48000Hz 256kbps 3723s",
              outcome.record);
    // The probe's head, and the tail or a block where the headers lie.
    EXPECT_LT(read, TestFiles::kHeadAndTailBytes + BlockCache::kBlockSize) << "bytes read";
}

// ---- sizes that no file can hold ----

TEST(MatroskaAnalyse, AbsurdSizesAndDepthsStayBounded)
{
    const std::string audio = AudioEntry(2, "A_OPUS", 48000, 2);
    // A CodecPrivate that declares 2^56 − 2 bytes inside a track entry of
    // the same declared size.
    const std::string huge = std::string("\x63\xA2") + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFE";
    const std::string hugeEntry = Id(kTrackEntry) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFE" + Uint(kTrackType, 1) + huge;
    // SimpleTags nested 10,000 deep, and 10,000 Segments of unknown size
    // one inside the other.
    std::string nested = El(kTagName, "BPS");
    for (int i = 0; i < 10000; ++i)
        nested = El(kSimpleTag, nested);
    std::string segments;
    for (int i = 0; i < 10000; ++i)
        segments += Id(kSegment) + kUnknownSize;
    // A Tracks element that declares more than the file holds is cut: its
    // tracks cannot all be known.
    const std::string cutTracks = Id(kTracks) + Size(1u << 30) + audio;
    std::string manyTracks;
    for (int i = 1; i <= 200; ++i)
        manyTracks += AudioEntry(static_cast<uint64_t>(i), "A_OPUS", 48000, 2);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool analysed;
    };
    const Case cases[] = {
        // More tracks than are read: none is reported rather than some.
        {"200 tracks", Header("matroska") + El(kSegment, Info(1000) + El(kTracks, manyTracks)), false},
        {"huge CodecPrivate", Header("matroska") + El(kSegment, Info(1000)) + Id(kSegment) + kUnknownSize +
                                  Id(kTracks) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFE" + hugeEntry, false},
        {"deep tags", Header("matroska") + El(kSegment, Info(1000) + El(kTracks, audio) + El(kTags, El(kTag, nested))),
         true},
        {"nested unknown sizes", Header("matroska") + segments + Info(1000) + El(kTracks, audio), false},
        {"cut tracks", Header("matroska") + El(kSegment, Info(1000) + cutTracks), false},
        {"Void of 2^56 bytes", Header("matroska") + Id(kSegment) + kUnknownSize + Info(1000) + El(kTracks, audio) +
                                    Id(kVoid) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFE", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunMatroska(c.bytes);
        EXPECT_TRUE(outcome.opened);
        EXPECT_EQ(c.analysed, outcome.analysed) << outcome.record;
    }
}

TEST(MatroskaAnalyse, HugeCodecPrivateIsNeverRead)
{
    // A BITMAPINFOHEADER at the start of 1 GiB of CodecPrivate (a hole),
    // then the audio track: the analysis reads the first bytes only.
    const uint64_t privateSize = 1ull << 30;
    const std::string bitmap = Le32(40) + Le32(320) + Le32(240) + Le16(1) + Le16(24) + "DX50" + std::string(20, '\0');
    const std::string audio = AudioEntry(2, "A_AC3", 48000, 2);
    const std::string entryStart = Uint(kTrackUid, 1) + Uint(kTrackType, 1) + El(kCodecId, "V_MS/VFW/FOURCC") +
                                   El(kVideo, Uint(kPixelWidth, 320) + Uint(kPixelHeight, 240)) +
                                   Id(kCodecPrivate) + Size(privateSize);
    const uint64_t entrySize = entryStart.size() + privateSize;
    const uint64_t tracksSize = Id(kTrackEntry).size() + 8 + entrySize + audio.size();
    const std::string head = Header("matroska") + Id(kSegment) + kUnknownSize + Info(2000) + Id(kTracks) +
                             Size(tracksSize) + Id(kTrackEntry) + Size(entrySize) + entryStart + bitmap;
    const uint64_t audioAt = head.size() - bitmap.size() + privateSize;

    const ScratchFile file("private.mkv", "");
    WriteSparse(file.path, head, audioAt, audio + Cluster(), audioAt + audio.size() + Cluster().size());
    const uint64_t before = BytesRead();
    const Outcome outcome = RunMatroskaFile(file.path);
    EXPECT_LT(BytesRead() - before, TestFiles::kHeadAndTailBytes + BlockCache::kBlockSize);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ(0u, outcome.record.find("type=Matroska Video duration=2 320x240 fps=0.000 codec=[DivX 5.0 (4CC : DX50)]"))
        << outcome.record;
    EXPECT_NE(std::string::npos, outcome.record.find("audio=[AC3 (0x2000)] 2ch 48000Hz"));
}

// ---- damaged files ----

// Cut at every length: either the record of the uncut file (its headers lie
// before the cut, and the Segment still declares its size), or nothing;
// never another format's answer.
TEST(MatroskaAnalyse, CutAtEveryLength)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("matroska/mpeg4-mp3.mkv"));
    const RemovedAtEnd scratch{ScratchPath("cut")};
    const std::string& path = scratch.path;
    CMediaInfo* info = nullptr;
    TestFiles::WriteFile(path, bytes);
    ASSERT_TRUE(TestFiles::Analyse(path, info));
    const std::string whole = TestFiles::Summary(*info);
    delete info;
    std::string withoutFrames = whole;
    withoutFrames.replace(withoutFrames.find("video=14"), 8, "video=0");
    withoutFrames.replace(withoutFrames.find("32kbps"), 6, "0kbps");
    size_t recognised = 0;
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        TestFiles::WriteFile(path, bytes.substr(0, n));
        const bool ok = TestFiles::Analyse(path, info);
        if (ok)
        {
            ++recognised;
            // A cut before the first MP3 block leaves the audio bitrate
            // unknown, and so the video's share of the whole rate.
            const std::string record = TestFiles::Summary(*info);
            if (record != whole)
            {
                ASSERT_EQ(withoutFrames, record) << "cut at " << n;
            }
            // The Segment declares the whole: the record says the file is
            // cut, and by how much.
            ASSERT_TRUE(info->GetIntegrity().IsCut()) << "cut at " << n;
            ASSERT_LE(bytes.size() - n, info->GetIntegrity().BytesMissing()) << "cut at " << n;
            ASSERT_TRUE(info->GetIntegrity().DurationsFromHeaders()) << "cut at " << n;
        }
        else
            ASSERT_STREQ("", info->GetType()) << "cut at " << n;
        delete info;
    }
    // Every cut behind the Tracks element is recognised.
    EXPECT_GT(recognised, bytes.size() / 2);
}

TEST(MatroskaAnalyse, FlippedBytesInTheHeaders)
{
    // Every byte of the headers behind the EBML header inverted in turn:
    // whatever comes out, the analysis ends, and only a Matroska record can
    // come out.
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("matroska/h264-2audio-srt.mkv"));
    const RemovedAtEnd scratch{ScratchPath("flipped")};
    const std::string& path = scratch.path;
    const size_t segment = bytes.find("\x18\x53\x80\x67");
    ASSERT_NE(std::string::npos, segment);
    for (size_t i = segment; i < 1200 && i < bytes.size(); ++i)
    {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(~damaged[i]);
        TestFiles::WriteFile(path, damaged);
        CMediaInfo* info = nullptr;
        if (TestFiles::Analyse(path, info))
        {
            EXPECT_EQ(0u, std::string(info->GetType()).find("Matroska")) << "byte " << i << ": " << info->GetType();
        }
        delete info;
    }
}

namespace
{
using Checked = TestFiles::CheckedRun;

Checked CheckMatroskaFile(const std::string& path)
{
    return TestFiles::CheckFormat<CMatroska>(path);
}
}

// Values that no file can hold, never printed: the headers of a file with
// statistics tags cut at every length, each byte inverted, and each 32-bit
// field set to 0, 0x7FFFFFFF, 0x80000000 and 0xFFFFFFFF.
TEST(MatroskaHostile, ValuesStaySane)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("matroska/h264-2audio-srt.mkv"));
    const size_t cluster = bytes.find("\x1F\x43\xB6\x75");
    ASSERT_NE(std::string::npos, cluster);
    const RemovedAtEnd scratch{ScratchPath("hostile")};
    const std::string& path = scratch.path;
    for (size_t n = 0; n < cluster + 64; n += 3)
    {
        TestFiles::WriteFile(path, bytes.substr(0, n));
        TestFiles::ExpectSane(*CheckMatroskaFile(path).info, bytes.size(), "cut at " + std::to_string(n));
    }
    const size_t segment = bytes.find("\x18\x53\x80\x67");
    TestFiles::WriteFile(path, bytes);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_LE(0, fd);
    for (size_t i = segment; i < cluster; ++i)
    {
        const char flipped = static_cast<char>(~bytes[i]);
        ASSERT_EQ(1, pwrite(fd, &flipped, 1, static_cast<off_t>(i)));
        TestFiles::ExpectSane(*CheckMatroskaFile(path).info, bytes.size(), "flipped at " + std::to_string(i));
        ASSERT_EQ(1, pwrite(fd, &bytes[i], 1, static_cast<off_t>(i)));
    }
    for (size_t i = segment; i + 4 <= cluster; ++i)
        for (uint32_t value : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        {
            const std::string field = ByteString::Be32(value);
            ASSERT_EQ(4, pwrite(fd, field.data(), 4, static_cast<off_t>(i)));
            TestFiles::ExpectSane(*CheckMatroskaFile(path).info, bytes.size(),
                       "field at " + std::to_string(i) + " set to " + std::to_string(value));
            ASSERT_EQ(4, pwrite(fd, bytes.data() + i, 4, static_cast<off_t>(i)));
        }
    close(fd);

    // Whole Tracks that hold no track: the type, and no stream.
    TestFiles::WriteFile(path, Header("matroska") + El(kSegment, Info(5000) + El(kTracks, "") + Cluster()));
    const Checked empty = CheckMatroskaFile(path);
    EXPECT_TRUE(empty.analysed);
    EXPECT_STREQ("Matroska Video", empty.info->GetType());
    EXPECT_TRUE(empty.info->GetIntegrity().HasNoStream());

    // A Duration of 10^9 s in a small file: the last Cluster gives the
    // time instead, and the file is marked.
    const std::string tracks = El(kTracks, AudioEntry(1, "A_OPUS", 48000, 2));
    TestFiles::WriteFile(path, Header("webm") + Id(kSegment) + kUnknownSize + Info(1e12) + tracks +
                                   El(kCluster, Uint(kTimestamp, 4000) + SimpleBlock(500)));
    const Checked run = CheckMatroskaFile(path);
    EXPECT_TRUE(run.analysed);
    EXPECT_EQ(5u, run.info->GetAudioDuration(0));
    EXPECT_TRUE(run.info->GetIntegrity().IsDamaged());
    // Without a Cluster to ask, the tracks are reported, their duration
    // unknown.
    TestFiles::WriteFile(path, Header("webm") + Id(kSegment) + kUnknownSize + Info(1e12) + tracks);
    const Checked unknown = CheckMatroskaFile(path);
    EXPECT_TRUE(unknown.analysed);
    EXPECT_EQ(1u, unknown.info->GetAudioTrackCount());
    EXPECT_EQ(0u, unknown.info->GetAudioDuration(0));
    EXPECT_TRUE(unknown.info->GetIntegrity().IsDamaged());
}

// A DURATION statistics tag of an hour in a file of 908 bytes (a fuzzed
// copy of a real file): no witness of the duration survives, but the track
// the headers describe is still reported, the duration unknown and the file
// marked damaged.
TEST(MatroskaHostile, RefusedDurationTagKeepsTheTrack)
{
    CMediaInfo* raw = nullptr;
    const std::string path =
        std::string(VIMETRA_FUZZ_DIR) + "/corpus/matroska/2d22a1ab87143f985c94a25c22f31ce47b7320d4";
    ASSERT_TRUE(TestFiles::Analyse(path, raw));
    const std::unique_ptr<CMediaInfo> info(raw);
    EXPECT_STREQ("Matroska Audio", info->GetType());
    ASSERT_EQ(1u, info->GetAudioTrackCount());
    EXPECT_EQ(0u, info->GetAudioDuration(0));
    EXPECT_EQ(48000u, info->GetAudioSampleRate(0));
    EXPECT_TRUE(info->GetIntegrity().IsDamaged());
}

// ---- tags ----

namespace
{
std::string SimpleTag(const std::string& name, const std::string& value, const std::string& nested = "")
{
    return El(kSimpleTag, El(kTagName, name) + El(kTagString, value) + nested);
}

// An audio file of one Vorbis track (UID 1) with the given Tags content.
std::string TaggedFile(const std::string& tags)
{
    return Header("matroska") +
           El(kSegment, Info(4000) + El(kTracks, AudioEntry(1, "A_FLAC", 44100, 2)) + El(kTags, tags) + Cluster());
}

// A file of size bytes: head, then zeros; the bytes read are counted.
class ZeroTail : public ByteSource
{
public:
    ZeroTail(const std::string& start, uint64_t fileSize) : head(start), size(fileSize) {}
    uint64_t Size() const override { return size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override
    {
        if (offset >= size)
            return 0;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(length, size - offset));
        for (size_t i = 0; i < count; ++i)
            static_cast<char*>(buffer)[i] = offset + i < head.size() ? head[static_cast<size_t>(offset + i)] : '\0';
        bytesRead += count;
        return count;
    }
    uint64_t bytesRead = 0;

private:
    const std::string head;
    const uint64_t size;
};

std::string Lines(const TagList& tags)
{
    std::string out;
    for (const TagList::Entry& entry : tags.Entries())
        out += (out.empty() ? "" : " | ") + entry.first + "=" + entry.second;
    return out;
}
}

// Hostile Tags: SimpleTags nested deep, a value that declares more than
// the walk reads, more SimpleTags than the budget; the track is still
// reported, the tags bounded, the reports valid.
TEST(MatroskaTags, HostileTags)
{
    std::string deep = SimpleTag("A", "v");
    for (int i = 0; i < 10000; ++i)
        deep = SimpleTag("A", "v", deep);
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += SimpleTag("COMMENT", "c");
    const std::string artist = El(kTag, El(kTargets, "") + SimpleTag("ARTIST", "Anna"));
    struct Case
    {
        const char* what;
        std::string tags;
        const char* expected;  // the first file tags
    };
    const Case cases[] = {
        {"plain", artist, "artist=Anna"},
        {"nested 10,000 deep: five levels", El(kTag, deep) + artist, "A=v | A/A=v | A/A/A=v | A/A/A/A=v | A/A/A/A/A=v"},
        {"a value over 64 KiB is passed over",
         El(kTag, SimpleTag("TITLE", std::string(70000, 't')) + SimpleTag("GENRE", "Jazz")), "genre=Jazz"},
        {"invalid UTF-8 replaced", El(kTag, SimpleTag("TITLE", "a\xFF")), "title=a\xEF\xBF\xBD"},
        {"a SimpleTag without a value is none", El(kTag, El(kSimpleTag, El(kTagName, "X"))) + artist, "artist=Anna"},
    };
    for (const Case& c : cases)
    {
        bool recognised = false;
        const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(TaggedFile(c.tags), recognised);
        ASSERT_TRUE(recognised) << c.what;
        EXPECT_EQ(1u, info->GetAudioTrackCount()) << c.what;
        EXPECT_EQ(c.expected, Lines(info->FileTags()).substr(0, std::string(c.expected).size())) << c.what;
        TagChecks::ExpectValidReports(*info, c.what);
    }

    // 100,000 SimpleTags: the walk's budget of elements ends the Tags.
    bool recognised = false;
    const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(TaggedFile(El(kTag, many)), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_LT(0u, info->FileTags().Size());
    TagChecks::ExpectValidReports(*info, "100,000 SimpleTags");

    // A TagString of 1 GiB in a file that holds it: never read.
    const std::string head = Header("matroska") + Id(kSegment) + kUnknownSize + Info(4000) +
                             El(kTracks, AudioEntry(1, "A_FLAC", 44100, 2)) + Id(kTags) + Size((1ull << 30) + 40) +
                             Id(kTag) + Size((1ull << 30) + 30) + Id(kSimpleTag) + Size((1ull << 30) + 20) +
                             El(kTagName, "TITLE") + Id(kTagString) + Size(1ull << 30);
    ZeroTail source(head, head.size() + (1ull << 30) + 100);
    CAnalyser analyser;
    EXPECT_TRUE(analyser.AnalyseSource(source));
    const std::unique_ptr<CMediaInfo> huge(analyser.GetInfo());
    EXPECT_EQ(1u, huge->GetAudioTrackCount());
    EXPECT_TRUE(huge->FileTags().Empty());
    EXPECT_LT(source.bytesRead, 1u << 20);
    TagChecks::ExpectValidReports(*huge, "a 1 GiB TagString");
}

// Track Name, Language (English when absent), LanguageBCP47 over it, "und"
// as none; tags of a track through TagTrackUID.
TEST(MatroskaTags, TrackLanguagesAndNames)
{
    auto entry = [](uint64_t uid, const std::string& more) {
        return El(kTrackEntry, Uint(kTrackNumber, uid) + Uint(kTrackUid, uid) + Uint(kTrackType, 2) +
                                   El(kCodecId, "A_FLAC") + El(kAudio, Float(kSamplingFrequency, 44100)) + more);
    };
    const std::string tracks = El(kTracks, entry(1, "") + entry(2, El(0x22B59C, "fre") + El(0x536E, "Voix")) +
                                               entry(3, El(0x22B59C, "fre") + El(0x22B59D, "fr-CA")) +
                                               entry(4, El(0x22B59C, "und")));
    const std::string tags = El(kTag, El(kTargets, Uint(kTagTrackUid, 2)) + SimpleTag("COMMENT", "Prise 2") +
                                          SimpleTag("BPS", "1000") + SimpleTag("_STATISTICS_TAGS", "BPS"));
    bool recognised = false;
    const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(
        Header("matroska") + El(kSegment, Info(4000) + tracks + El(kTags, tags) + Cluster()), recognised);
    ASSERT_TRUE(recognised);
    ASSERT_EQ(4u, info->GetAudioTrackCount());
    const char* const languages[] = {"eng", "fre", "fr-CA", ""};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(languages[i], info->AudioDetails(i)->language) << i;
    EXPECT_EQ("Voix", info->AudioDetails(1)->title);
    EXPECT_EQ("comment=Prise 2", Lines(info->AudioDetails(1)->tags));
    EXPECT_TRUE(info->AudioDetails(0)->tags.Empty());
    // The statistics still give the bitrate: 1000 bit/s.
    EXPECT_EQ(1u, info->GetAudioBitrate(1));
}
