// ISO base media files (MP4, M4A, MOV, 3GP): real files from ffmpeg, and
// movies built box by box where one box shows the fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "tests/ByteString.h"
#include "tests/StreamChecks.h"
#include "tests/TagChecks.h"
#include "app/FileNameEncoding.h"
#include "formats/isom/CIsoMedia.h"
#include "formats/isom/EsDescriptor.h"
#include "formats/io/FileSource.h"
#include "model/CMediaInfo.h"
#include "report/TextReport.h"

namespace
{
using ByteString::Be16;
using ByteString::Be32;
using ByteString::Be64;
// ---- box building blocks, all numbers big-endian ----

std::string Zeros(size_t n)
{
    return std::string(n, '\0');
}

std::string Box(const std::string& type, const std::string& payload)
{
    return Be32(static_cast<uint32_t>(payload.size() + 8)) + type + payload;
}

// Size 1: the real size in 64 bits after the type.
std::string LargeBox(const std::string& type, const std::string& payload)
{
    return Be32(1) + type + Be64(payload.size() + 16) + payload;
}

// version and flags of a full box
std::string Full(uint8_t version = 0, uint32_t flags = 0)
{
    return Be32(static_cast<uint32_t>(version) << 24 | flags);
}

std::string Ftyp(const std::string& brand)
{
    return Box("ftyp", brand + Be32(0x200) + brand + "mp41");
}

std::string Mvhd(uint32_t scale, uint32_t duration)
{
    return Box("mvhd", Full() + Be32(0) + Be32(0) + Be32(scale) + Be32(duration) + Zeros(80));
}

std::string Tkhd(uint32_t id, uint32_t duration)
{
    return Box("tkhd", Full(0, 7) + Be32(0) + Be32(0) + Be32(id) + Be32(0) + Be32(duration) + Zeros(60));
}

std::string Mdhd(uint32_t scale, uint32_t duration)
{
    return Box("mdhd", Full() + Be32(0) + Be32(0) + Be32(scale) + Be32(duration) + Be32(0));
}

std::string Hdlr(const std::string& handler)
{
    return Box("hdlr", Full() + Be32(0) + handler + Zeros(12) + std::string(1, '\0'));
}

std::string VisualEntry(const std::string& type, uint16_t width, uint16_t height, const std::string& boxes = "")
{
    return Box(type, Zeros(6) + Be16(1) + Zeros(16) + Be16(width) + Be16(height) + Be32(0x480000) +
                         Be32(0x480000) + Be32(0) + Be16(1) + Zeros(32) + Be16(24) + Be16(0xFFFF) + boxes);
}

// A sound sample description: version 0 (ISO and QuickTime), 1 or 2
// (QuickTime, their extra fields given in extra).
std::string SoundEntry(const std::string& type, uint16_t channels, uint16_t bits, uint16_t rate,
                       const std::string& boxes = "", uint16_t version = 0, const std::string& extra = "")
{
    return Box(type, Zeros(6) + Be16(1) + Be16(version) + Be16(0) + Be32(0) + Be16(channels) + Be16(bits) +
                         Be16(0) + Be16(0) + Be32(static_cast<uint32_t>(rate) << 16) + extra + boxes);
}

// An esds box with one decoder config and its decoder specific info.
std::string Esds(uint8_t objectType, uint32_t avgBitrate, const std::string& specific)
{
    const std::string info = "\x05" + std::string(1, static_cast<char>(specific.size())) + specific;
    const std::string config = std::string(1, static_cast<char>(objectType)) + "\x15" + Zeros(3) +
                               Be32(avgBitrate) + Be32(avgBitrate) + info;
    const std::string decoder = "\x04" + std::string(1, static_cast<char>(config.size())) + config;
    const std::string es = Be16(1) + std::string(1, '\0') + decoder + "\x06\x01\x02";
    return Box("esds", Full() + "\x03" + std::string(1, static_cast<char>(es.size())) + es);
}

std::string Stsz(uint32_t constant, uint32_t count, const std::string& table = "")
{
    return Box("stsz", Full() + Be32(constant) + Be32(count) + table);
}

struct TrackParts
{
    uint32_t id;
    std::string handler;
    uint32_t headerDuration;  // movie time scale
    uint32_t scale;
    uint32_t mediaDuration;
    std::string entry;
    std::string sizes;       // an stsz or stz2 box
    std::string extra = "";  // more boxes in the trak (tref)
};

std::string Trak(const TrackParts& t)
{
    const std::string stbl = Box("stbl", Box("stsd", Full() + Be32(1) + t.entry) + t.sizes);
    return Box("trak", Tkhd(t.id, t.headerDuration) + t.extra +
                           Box("mdia", Mdhd(t.scale, t.mediaDuration) + Hdlr(t.handler) + Box("minf", stbl)));
}

// 640x480 H.264, 250 frames at 25 fps (10 s), 100000 bytes each: 80000 kbit/s.
const TrackParts kVideo = {1, "vide", 10000, 12800, 128000, VisualEntry("avc1", 640, 480), Stsz(100000, 250)};
// AAC LC 2 channels at 48 kHz (AudioSpecificConfig 0x11 0x90), 128 kbit/s.
const TrackParts kAudio = {2,    "soun", 10000, 48000, 480000,
                          SoundEntry("mp4a", 2, 16, 48000, Esds(0x40, 128000, "\x11\x90")), Stsz(0, 0)};

std::string Moov(const std::vector<TrackParts>& tracks, const std::string& more = "")
{
    std::string content = Mvhd(1000, 10000);
    for (const TrackParts& t : tracks)
        content += Trak(t);
    return Box("moov", content + more);
}

// A movie whose type is known and whose tracks are not.
const char* kNoStreamRecord = "type=MP4 Video duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0";

const char* kMovieRecord =
    "type=MP4 Video duration=10 640x480 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=20000 subtitles=0\n"
    "audio=[AAC (0x00FF)] 2ch 48000Hz 128kbps 10s";

// ---- running the analyser ----

using TestFiles::ScratchFile;

using Outcome = TestFiles::FormatRun;

Outcome RunIsoFile(const std::string& path)
{
    return TestFiles::RunFormat<CIsoMedia>(path);
}

// The audio lines of a record summary.
std::string AudioLines(const std::string& record)
{
    const size_t end = record.find('\n');
    return end == std::string::npos ? "" : record.substr(end + 1);
}

Outcome RunIso(const std::string& bytes)
{
    const ScratchFile file("crafted.mp4", bytes);
    return RunIsoFile(file.path);
}

using Checked = TestFiles::CheckedRun;

Checked CheckIsoFile(const std::string& path)
{
    return TestFiles::CheckFormat<CIsoMedia>(path);
}

Checked CheckIso(const std::string& bytes)
{
    const ScratchFile file("crafted.mp4", bytes);
    return CheckIsoFile(file.path);
}

// A sparse file: head at 0, then each piece at its offset, holes between.
void WriteSparse(const std::string& path, const std::vector<std::pair<uint64_t, std::string>>& pieces)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_LE(0, fd);
    for (const auto& piece : pieces)
        ASSERT_EQ(static_cast<ssize_t>(piece.second.size()),
                  pwrite(fd, piece.second.data(), piece.second.size(), static_cast<off_t>(piece.first)));
    close(fd);
}
}

// ---- real files made by ffmpeg (tests/data/make-iso.sh) ----

// Checked field by field against ffprobe and mediainfo: durations to the
// second, picture sizes, frame rates, channels, rates, track and subtitle
// counts. Bitrates are the sample bytes over the media duration (as
// ffprobe's stream bitrates), or the esds average of the audio entry.
TEST(IsoFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        // ffprobe 21140 and 32336 bit/s.
        {"h264-aac.mp4",
         "type=MP4 Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=21 subtitles=0\n"
         "audio=[AAC (0x00FF)] 1ch 44100Hz 32kbps 2s"},
        {"h264-aac-faststart.mp4",
         "type=MP4 Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=21 subtitles=0\n"
         "audio=[AAC (0x00FF)] 1ch 44100Hz 32kbps 2s"},
        {"h264-aac-text.mp4",
         "type=MP4 Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=21 subtitles=1\n"
         "audio=[AAC (0x00FF)] 1ch 44100Hz 32kbps 2s"},
        // hev1 at 12.5 fps; 5568 bit/s.
        {"hevc-aac.mp4",
         "type=MP4 Video duration=2 64x48 fps=12.500 codec=[H.265/HEVC (4CC : hev1)] video=6 subtitles=0\n"
         "audio=[AAC (0x00FF)] 2ch 48000Hz 48kbps 2s"},
        // The entry says 2 channels; the MP3 frame header says mono, as
        // both ffprobe and mediainfo do.
        {"mpeg4-mp3.mp4",
         "type=MP4 Video duration=2 64x48 fps=25.000 codec=[MPEG-4 Video (4CC : mp4v)] video=22 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 22050Hz 32kbps 2s"},
        {"av1-opus.mp4",
         "type=MP4 Video duration=1 64x48 fps=25.000 codec=[AV1 (4CC : av01)] video=10 subtitles=0\n"
         "audio=[Opus (0x704F)] 1ch 48000Hz 30kbps 1s"},
        {"aac.m4a", "type=MP4 Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                    "audio=[AAC (0x00FF)] 2ch 44100Hz 31kbps 2s"},
        {"alac.m4a", "type=MP4 Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                     "audio=[ALAC] 1ch 8000Hz 47kbps 2s"},
        // The E-AC-3 entry says 2 channels, its dec3 box 1 (ffprobe and
        // mediainfo: 1).
        {"ac3-eac3-flac.mp4", "type=MP4 Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                              "audio=[AC3 (0x2000)] 2ch 48000Hz 64kbps 2s\n"
                              "audio=[E-AC-3] 1ch 48000Hz 64kbps 2s\n"
                              "audio=[FLAC (0xF1AC)] 1ch 48000Hz 107kbps 2s"},
        // Major brand "qt  "; PCM at 8000 Hz, 16 bits, mono.
        {"mjpeg-pcm.mov",
         "type=QuickTime Video duration=1 64x48 fps=10.000 codec=[Photo JPEG (4CC : jpeg)] video=73 subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 1s"},
        {"h263-aac.3gp",
         "type=MP4 Video duration=1 128x96 fps=10.000 codec=[H.263 (4CC : s263)] video=14 subtitles=0\n"
         "audio=[AAC (0x00FF)] 1ch 8000Hz 14kbps 1s"},
        // No sample in the moov: 2.023 s, 50 frames and the bytes from the
        // fragments (ffprobe: 24.712 fps, 34625 bit/s).
        {"fragmented.mp4",
         "type=MP4 Video duration=2 64x48 fps=24.712 codec=[H.264/AVC (4CC : avc1)] video=35 subtitles=0\n"
         "audio=[AAC (0x00FF)] 1ch 44100Hz 32kbps 2s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CMediaInfo* raw = nullptr;
        const bool recognised = TestFiles::Analyse(TestFiles::Data(std::string("iso/") + c.file), raw);
        std::unique_ptr<CMediaInfo> info(raw);
        EXPECT_TRUE(recognised);
        EXPECT_EQ(c.record, TestFiles::Summary(*info));
    }
}

TEST(IsoFixtures, TextReportOfAFile)
{
    const std::string path = TestFiles::Data("iso/h264-aac.mp4");
    CMediaInfo* raw = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, raw));
    std::unique_ptr<CMediaInfo> info(raw);
    const wxFileName name(FileNameEncoding::FromBytes(path.c_str()));
    const std::string expected = "Fichier : " + path +
                                 "\r\n"
                                 "Type : MP4 Video\r\n"
                                 "\r\n"
                                 "Video : \r\n"
                                 "\tDur\xC3\xA9"
                                 "e : 0 h 0 min 2 s\r\n"
                                 "\tR\xC3\xA9solution : 64x48 (1.33:1)\r\n"
                                 "\tFramerate : 25.000 fps\r\n"
                                 "\tCodec vid\xC3\xA9o : H.264/AVC (4CC : avc1)\r\n"
                                 "\tBitrate : 21 kbits/s\r\n"
                                 "\tQualit\xC3\xA9 : 0.273 bits/px\r\n"
                                 "\r\n"
                                 "Audio : \r\n"
                                 "- Piste 1 : \r\n"
                                 "\tDur\xC3\xA9"
                                 "e : 0 h 0 min 2 s\r\n"
                                 "\tNombre de canaux : 1\r\n"
                                 "\tFr\xC3\xA9quence : 44100 Hz\r\n"
                                 "\tCodec audio : AAC (0x00FF)\r\n"
                                 "\tBitrate : 32 kbits/s\r\n"
                                 "\r\n"
                                 "Nombre de pistes sous-titres : 0";
    EXPECT_EQ(expected, TextReport(name, *info));
}

// ---- which files the analyser claims ----

TEST(IsoSignature, FirstBoxDecides)
{
    const std::string moov = Moov({kVideo});
    struct Case
    {
        const char* name;
        std::string bytes;
        bool claimed;
    };
    const Case cases[] = {
        {"ftyp first", Ftyp("isom") + moov, true},
        {"moov first", moov, true},
        {"mdat, then moov", Box("mdat", Zeros(100)) + moov, true},
        {"free and wide, then mdat, then moov", Box("free", "") + Box("wide", "") + Box("mdat", "x") + moov, true},
        {"mdat without a moov", Box("mdat", Zeros(100)) + Box("free", Zeros(8)), false},
        {"skip whose size runs past the end", Be32(1000) + "skip" + moov, false},
        {"an unknown first box", Box("junk", "") + moov, false},
        {"ftyp cut in its header", std::string("\0\0\0\x14" "fty", 7), false},
        {"RIFF", "RIFF" + Be32(4) + "AVI ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.claimed, RunIso(c.bytes).opened);
    }
}

// ---- movies built box by box ----

TEST(IsoAnalyse, BoxSizesOfEveryKind)
{
    const std::string moov = Moov({kVideo, kAudio});
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"moov first", Ftyp("isom") + moov},
        {"moov after mdat", Ftyp("mp42") + Box("mdat", Zeros(5000)) + moov},
        {"64-bit sizes", Ftyp("isom") + LargeBox("free", Zeros(3)) + LargeBox("moov", moov.substr(8)) +
                             LargeBox("mdat", Zeros(10))},
        {"mdat of size 0 to the end", Ftyp("isom") + moov + Be32(0) + "mdat" + Zeros(1000)},
        {"moov of size 0 to the end", Ftyp("isom") + Be32(0) + "moov" + moov.substr(8)},
        {"a uuid box on the way", Ftyp("isom") + Box("uuid", Zeros(16) + "data") + moov},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunIso(c.bytes);
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(kMovieRecord, outcome.record);
    }
}

TEST(IsoAnalyse, QuickTimeFiles)
{
    // No ftyp: a QuickTime file from before the ISO brands, whatever comes first.
    EXPECT_EQ("type=QuickTime Video", RunIso(Box("mdat", "") + Moov({kVideo})).record.substr(0, 20));
    EXPECT_EQ("type=QuickTime Audio", RunIso(Box("wide", "") + Moov({kAudio})).record.substr(0, 20));
    EXPECT_EQ("type=QuickTime Video", RunIso(Ftyp("qt  ") + Moov({kVideo})).record.substr(0, 20));
    // A brand of the ISO family.
    EXPECT_EQ("type=MP4 Audio", RunIso(Ftyp("M4A ") + Moov({kAudio})).record.substr(0, 14));

    // QuickTime sound descriptions of version 1 (16 more bytes, esds inside
    // "wave") and version 2 (rate as a double, channels in 32 bits).
    TrackParts v1 = kAudio;
    v1.entry = SoundEntry("mp4a", 2, 16, 48000, Box("wave", Box("frma", "mp4a") + Esds(0x40, 96000, "\x11\x88")), 1,
                          Be32(1024) + Be32(0) + Be32(2) + Be32(2));
    // 0x11 0x88: AAC LC, 48000 Hz, 1 channel: the config wins over the entry.
    EXPECT_EQ("audio=[AAC (0x00FF)] 1ch 48000Hz 96kbps 10s", AudioLines(RunIso(Moov({v1})).record));

    double rate = 96000.0;
    uint64_t rateBits;
    std::memcpy(&rateBits, &rate, sizeof rate);
    TrackParts v2 = kAudio;
    v2.scale = 96000;
    v2.mediaDuration = 960000;
    v2.entry = SoundEntry("lpcm", 3, 16, 1, "", 2,
                          Be32(72) + Be64(rateBits) + Be32(6) + Be32(0x7F000000) + Be32(24) + Be32(0xC) + Be32(18) +
                              Be32(1));
    // 96000 × 6 × 24 bits.
    EXPECT_EQ("audio=[PCM (0x0001)] 6ch 96000Hz 13824kbps 10s", AudioLines(RunIso(Moov({v2})).record));
}

TEST(IsoAnalyse, AudioConfigs)
{
    struct Case
    {
        const char* name;
        std::string entry;
        const char* audio;
    };
    const Case cases[] = {
        // SBR signalled explicitly: object type 5, core 22050 Hz mono,
        // extension rate 44100 Hz (index 4), then the core type 2.
        {"HE-AAC", SoundEntry("mp4a", 2, 16, 22050, Esds(0x40, 0, "\x2B\x8A\x08\x00")),
         "AAC (0x00FF)] 1ch 44100Hz 0kbps"},
        // PS (object type 29): one coded channel, two out.
        {"HE-AAC v2", SoundEntry("mp4a", 1, 16, 22050, Esds(0x40, 0, "\xEB\x8A\x08\x00")),
         "AAC (0x00FF)] 2ch 44100Hz 0kbps"},
        // Rate index 15: 24 bits of explicit rate (7000 Hz), 1 channel.
        {"explicit rate", SoundEntry("mp4a", 2, 16, 8000, Esds(0x40, 0, "\x17\x80\x0D\xAC\x08")),
         "AAC (0x00FF)] 1ch 7000Hz 0kbps"},
        // Channel configuration 0: the channels stay the entry's.
        {"program config", SoundEntry("mp4a", 6, 16, 48000, Esds(0x40, 0, "\x11\x80")),
         "AAC (0x00FF)] 6ch 48000Hz 0kbps"},
        {"no decoder specific info", SoundEntry("mp4a", 2, 16, 32000, Esds(0x40, 0, "")),
         "AAC (0x00FF)] 2ch 32000Hz 0kbps"},
        {"object type 0x66", SoundEntry("mp4a", 2, 16, 32000, Esds(0x66, 64000, "")),
         "AAC (0x00FF)] 2ch 32000Hz 64kbps"},
        {"object type 0xA9", SoundEntry("mp4a", 2, 16, 48000, Esds(0xA9, 0, "")), "DTS (Dolby) (0x2001)] 2ch 48000Hz 0kbps"},
        {"object type unknown", SoundEntry("mp4a", 2, 16, 48000, Esds(0x01, 0, "")), "Inconnu (mp4a)] 2ch 48000Hz 0kbps"},
        // btrt average when the entry has no esds.
        {"btrt", SoundEntry("Opus", 2, 16, 48000, Box("btrt", Be32(0) + Be32(96000) + Be32(64000))),
         "Opus (0x704F)] 2ch 48000Hz 64kbps"},
        // dac3: fscod 1 (44100 Hz), acmod 7 (3/2), lfeon: 6 channels.
        {"dac3", SoundEntry("ac-3", 2, 16, 48000, Box("dac3", std::string("\x40\x3C\x00", 3))), "AC3 (0x2000)] 6ch 44100Hz 0kbps"},
        {"mu-law", SoundEntry("ulaw", 1, 16, 8000), "Mu-Law (0x0007)] 1ch 8000Hz 64kbps"},
        // FLAC at 96 kHz does not fit the entry's 16.16 rate: STREAMINFO
        // says 96000 Hz (0x17700), 6 channels, 24 bits.
        {"FLAC STREAMINFO", SoundEntry("fLaC", 2, 16, 0, Box("dfLa", Full() + std::string("\x80\x00\x00\x22", 4) +
                                                                         Be16(4096) + Be16(4096) + Zeros(6) +
                                                                         Be32(0x17700u << 12 | 5u << 9 | 23u << 4) +
                                                                         Zeros(20))),
         "FLAC (0xF1AC)] 6ch 96000Hz 0kbps"},
        // QuickTime's "wave" holds the entry's boxes; one wave inside
        // another is not read, so the entry's own fields stand.
        {"wave inside a wave", SoundEntry("mp4a", 2, 16, 48000, Box("wave", Box("wave", Esds(0x40, 96000, "\x11\x88")))),
         "AAC (0x00FF)] 2ch 48000Hz 0kbps"},
        // An encrypted entry named by its original format and marked.
        {"enca", SoundEntry("enca", 2, 16, 48000, Box("sinf", Box("frma", "mp4a") + Box("schm", Zeros(12))) +
                                                      Esds(0x40, 64000, "\x11\x88")),
         "AAC (0x00FF) (chiffr\xE9)] 1ch 48000Hz 64kbps"},
        // The same in a QuickTime sound description of version 1: its
        // boxes start 16 bytes later.
        {"enca of version 1", SoundEntry("enca", 2, 16, 48000, Box("sinf", Box("frma", "mp4a")) +
                                                                  Esds(0x40, 64000, "\x11\x88"),
                                         1, Be32(1024) + Be32(0) + Be32(2) + Be32(2)),
         "AAC (0x00FF) (chiffr\xE9)] 1ch 48000Hz 64kbps"},
        {"an unknown entry with a control character", SoundEntry(std::string("ab\x01z", 4), 1, 16, 8000),
         "Inconnu (ab?z)] 1ch 8000Hz 0kbps"},
        // Backward-compatible SBR: AAC LC at 22050 Hz mono, its GA config
        // (3 bits), then the sync word 0x2B7, type 5, sbrPresentFlag and
        // the output rate index 4 (44100 Hz).
        {"HE-AAC after the core config", SoundEntry("mp4a", 1, 16, 22050, Esds(0x40, 0, "\x13\x88\x56\xE5\xA0")),
         "AAC (0x00FF)] 1ch 44100Hz 0kbps"},
        // The same, then the sync word 0x548 and psPresentFlag: stereo out.
        {"HE-AAC v2 after the core config",
         SoundEntry("mp4a", 1, 16, 22050, Esds(0x40, 0, "\x13\x88\x56\xE5\xA5\x48\x80")),
         "AAC (0x00FF)] 2ch 44100Hz 0kbps"},
        // An escaped object type (31, then 6 bits: 42), 48000 Hz, stereo.
        {"escaped object type", SoundEntry("mp4a", 2, 16, 44100, Esds(0x40, 0, "\xF9\x46\x40")),
         "AAC (0x00FF)] 2ch 48000Hz 0kbps"},
        // AMR is mono whatever the entry says.
        {"AMR-NB", SoundEntry("samr", 2, 16, 8000), "AMR-NB] 1ch 8000Hz 0kbps"},
        {"AMR-WB", SoundEntry("sawb", 2, 16, 16000), "AMR-WB] 1ch 16000Hz 0kbps"},
        // Zeroed entry fields: the rate is the media time scale (48000);
        // the channels stay unknown.
        {"zeroed entry", SoundEntry("Opus", 0, 0, 0), "Opus (0x704F)] 0ch 48000Hz 0kbps"},
        // IAMF and MPEG-H keep their rate in their config: n/a (0), not
        // the entry's field nor the time scale.
        {"IAMF", SoundEntry("iamf", 0, 16, 0), "IAMF] 0ch 0Hz 0kbps"},
        {"MPEG-H", SoundEntry("mhm1", 0, 16, 44100), "MPEG-H 3D Audio] 0ch 0Hz 0kbps"},
        // ddts: 48000 Hz, ChannelLayout 0x4F (C, L/R, Ls/Rs, LFE, Lsr/Rsr).
        {"ddts", SoundEntry("dtsh", 2, 16, 0, Box("ddts", Be32(48000) + Be32(0) + Be32(0) + "\x18" + Zeros(4) +
                                                          Be16(0x4F) + Zeros(1))),
         "DTS (Dolby) (0x2001)] 8ch 48000Hz 0kbps"},
        // dmlp: rate code 1 (96000 Hz), 8-channel assignment 0x4F (L/R, C,
        // LFE, Ls/Rs, Lrs/Rrs).
        {"dmlp", SoundEntry("mlpa", 2, 16, 0, Box("dmlp", Be32(1u << 28 | 0xFu << 15 | 0x4F) + Zeros(6))),
         "Inconnu (mlpa)] 8ch 96000Hz 0kbps"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackParts audio = kAudio;
        audio.entry = c.entry;
        const Outcome outcome = RunIso(Ftyp("M4A ") + Moov({audio}));
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(std::string("audio=[") + c.audio + " 10s", AudioLines(outcome.record));
    }
}

TEST(IsoAnalyse, TracksAndSubtitles)
{
    TrackParts text = {3, "text", 10000, 1000, 10000, Box("text", Zeros(8)), Stsz(0, 0)};
    TrackParts chapters = text;
    chapters.id = 4;
    TrackParts webvtt = {5, "meta", 10000, 1000, 10000, Box("wvtt", Zeros(8)), Stsz(0, 0)};
    TrackParts second = kVideo;
    second.id = 6;
    second.entry = VisualEntry("hvc1", 320, 240);
    TrackParts audio = kAudio;
    audio.extra = Box("tref", Box("chap", Be32(4)));
    // The first video track counts; the chapter track, named by a "chap"
    // reference, is no subtitle; a WebVTT entry under any handler is.
    const Outcome outcome = RunIso(Ftyp("isom") + Moov({text, chapters, kVideo, second, audio, kAudio, webvtt}));
    EXPECT_EQ("type=MP4 Video duration=10 640x480 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=20000 subtitles=2\n"
              "audio=[AAC (0x00FF)] 2ch 48000Hz 128kbps 10s\n"
              "audio=[AAC (0x00FF)] 2ch 48000Hz 128kbps 10s",
              outcome.record);

    // A movie of subtitles only is reported with them.
    const Checked subtitles = CheckIso(Ftyp("isom") + Moov({text}));
    EXPECT_TRUE(subtitles.analysed);
    EXPECT_EQ("type=MP4 Video duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=1", subtitles.record);
    EXPECT_TRUE(subtitles.info->GetIntegrity().IsWhole());
    // An encrypted video entry, named by its original format and marked.
    TrackParts encrypted = kVideo;
    encrypted.entry = VisualEntry("encv", 640, 480, Box("sinf", Box("frma", "hvc1")));
    EXPECT_NE(std::string::npos, RunIso(Moov({encrypted})).record.find("codec=[H.265/HEVC (4CC : hvc1) (chiffr\xE9)]"));
    // mp4v holds MPEG-2 video under object type 0x61.
    TrackParts mpeg2 = kVideo;
    mpeg2.entry = VisualEntry("mp4v", 720, 576, Esds(0x61, 0, ""));
    EXPECT_NE(std::string::npos, RunIso(Moov({mpeg2})).record.find("codec=[MPEG-2 (4CC : mp4v)]"));
}

TEST(IsoAnalyse, SampleSizeTables)
{
    struct Case
    {
        const char* name;
        std::string sizes;
        const char* fpsAndBitrate;
    };
    // 250 samples over 10 s of media.
    std::string table32;
    for (int i = 0; i < 250; ++i)
        table32 += Be32(50000);
    const Case cases[] = {
        {"constant size", Stsz(100000, 250), "fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=20000"},
        {"a table", Stsz(0, 250, table32), "fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=10000"},
        // stz2, 16-bit and 4-bit fields: 250 × 1000 bytes, 250 × 15 bytes.
        {"stz2 16 bits", Box("stz2", Full() + Zeros(3) + "\x10" + Be32(250) + [] {
                             std::string t;
                             for (int i = 0; i < 250; ++i)
                                 t += Be16(1000);
                             return t;
                         }()),
         "fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=200"},
        {"stz2 4 bits", Box("stz2", Full() + Zeros(3) + "\x04" + Be32(250) + std::string(125, '\xFF')),
         "fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=3"},
        // 10^9 entries declared in a box of a few bytes: neither the count
        // nor any size is believed.
        {"a table that claims 10^9 entries", Stsz(0, 1000000000, Be32(7) + Be32(7)),
         "fps=nan codec=[H.264/AVC (4CC : avc1)] video=0"},
        {"a field size of 12 bits", Box("stz2", Full() + Zeros(3) + "\x0C" + Be32(250) + Zeros(375)),
         "fps=nan codec=[H.264/AVC (4CC : avc1)] video=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackParts video = kVideo;
        video.sizes = c.sizes;
        const Outcome outcome = RunIso(Moov({video}));
        EXPECT_NE(std::string::npos, outcome.record.find(c.fpsAndBitrate)) << outcome.record;
    }
}

TEST(IsoAnalyse, Fragments)
{
    // A moov without samples, a trex with default duration 512 and size 1000.
    TrackParts video = kVideo;
    video.headerDuration = 0;
    video.mediaDuration = 0;
    video.sizes = Stsz(0, 0);
    const std::string mvex = Box("trex", Full() + Be32(1) + Be32(1) + Be32(512) + Be32(1000) + Be32(0));
    // Fragment 1: 100 samples with the defaults. Fragment 2: 150 samples
    // with their own durations (512) and sizes (3000).
    const std::string traf1 = Box("traf", Box("tfhd", Full(0, 0x20000) + Be32(1)) +
                                              Box("trun", Full(0, 0x1) + Be32(100) + Be32(0)));
    std::string samples;
    for (int i = 0; i < 150; ++i)
        samples += Be32(512) + Be32(3000);
    const std::string traf2 = Box("traf", Box("tfhd", Full(0, 0x8) + Be32(1) + Be32(999)) +
                                              Box("trun", Full(0, 0x301) + Be32(150) + Be32(0) + samples));
    const std::string fragments =
        Box("moof", Box("mfhd", Full() + Be32(1)) + traf1) + Box("mdat", Zeros(64)) +
        Box("moof", Box("mfhd", Full() + Be32(2)) + traf2) + Box("mdat", Zeros(64));
    // 250 × 512 / 12800 = 10 s; (100 × 1000 + 150 × 3000) bytes over 10 s.
    EXPECT_EQ("type=MP4 Video duration=10 640x480 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=440 subtitles=0",
              RunIso(Ftyp("iso5") + Moov({video}, Box("mvex", mvex)) + fragments).record);
    // With a movie extends header, its duration (20 s at the movie's 1000)
    // is the movie's.
    EXPECT_NE(std::string::npos,
              RunIso(Ftyp("iso5") + Moov({video}, Box("mvex", Box("mehd", Full() + Be32(20000)) + mvex)) + fragments)
                  .record.find("duration=20 "));
    // 60,000 fragments of one sample: more box headers than the analyser
    // reads. Fragments counted in part would give a duration too short, so
    // none is given.
    std::string many;
    const std::string oneSample = Box("moof", Box("traf", Box("tfhd", Full(0, 0) + Be32(1)) +
                                                              Box("trun", Full(0, 0) + Be32(1))));
    for (int i = 0; i < 60000; ++i)
        many += oneSample;
    EXPECT_NE(std::string::npos,
              RunIso(Ftyp("iso5") + Moov({video}, Box("mvex", mvex)) + many).record.find("duration=0 "));
    // A trun that claims more samples than it holds counts for nothing.
    const std::string liar = Box("moof", Box("traf", Box("tfhd", Full(0, 0) + Be32(1)) +
                                                         Box("trun", Full(0, 0x300) + Be32(1000000000) + samples)));
    EXPECT_NE(std::string::npos,
              RunIso(Ftyp("iso5") + Moov({video}, Box("mvex", mvex)) + liar).record.find("duration=0 "));
}

TEST(IsoAnalyse, FragmentedMovieDurations)
{
    // The moov's samples are none; its tkhd says 5 s, the fragments 10 s
    // (250 × 512 at 12800).
    TrackParts video = kVideo;
    video.headerDuration = 5000;
    video.mediaDuration = 0;
    video.sizes = Stsz(0, 0);
    const std::string trex = Box("trex", Full() + Be32(1) + Be32(1) + Be32(512) + Be32(1000) + Be32(0));
    std::string fragments;
    for (int i = 0; i < 5; ++i)
        fragments += Box("moof", Box("mfhd", Full() + Be32(i + 1)) +
                                     Box("traf", Box("tfhd", Full(0, 0x20000) + Be32(1)) +
                                                     Box("trun", Full(0, 0) + Be32(50)))) +
                     Box("mdat", Zeros(16));
    // 250 × 1000 bytes over 10 s.
    EXPECT_EQ("type=MP4 Video duration=10 640x480 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=200 subtitles=0",
              CheckIso(Ftyp("iso5") + Moov({video}, Box("mvex", trex)) + fragments).record);
    // The movie extends header (16.35 s) over both.
    EXPECT_NE(std::string::npos,
              CheckIso(Ftyp("iso5") + Moov({video}, Box("mvex", Box("mehd", Full() + Be32(16350)) + trex)) + fragments)
                  .record.find("duration=16 "));
    // An init segment: no fragment follows. The video is there, its frame
    // rate from the default sample duration of trex (12800 / 512).
    video.headerDuration = 0;
    const Checked init = CheckIso(Ftyp("iso6") + Moov({video}, Box("mvex", trex)));
    EXPECT_TRUE(init.analysed);
    EXPECT_EQ("type=MP4 Video duration=1 640x480 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=0 subtitles=0",
              init.record);
}

TEST(IsoAnalyse, NoUsableStream)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a movie with no track", Ftyp("isom") + Box("moov", Mvhd(1000, 10000)) + Box("mdat", Zeros(100))},
        {"a track with no sample entry", Ftyp("isom") + Box("moov", Mvhd(1000, 10000) +
                                                                        Box("trak", Tkhd(1, 10000) +
                                                                                        Box("mdia", Mdhd(1000, 10000) +
                                                                                                        Hdlr("vide"))))},
        // A media segment: its moov is in the init segment.
        {"a media segment", Box("styp", "msdh" + Be32(0) + "msdh" + "dash") +
                                Box("moof", Box("mfhd", Full() + Be32(1)) +
                                                Box("traf", Box("tfhd", Full(0, 0x20000) + Be32(1)))) +
                                Box("mdat", Zeros(64))},
        {"a segment that starts with its fragment",
         Box("moof", Box("mfhd", Full() + Be32(1))) + Box("mdat", Zeros(64))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Checked run = CheckIso(c.bytes);
        EXPECT_TRUE(run.analysed);
        EXPECT_EQ(kNoStreamRecord, run.record);
        EXPECT_TRUE(run.info->GetIntegrity().HasNoStream());
    }
    // A file type and media data but no movie: an image or no movie at all.
    EXPECT_FALSE(CheckIso(Ftyp("heic") + Box("mdat", Zeros(100))).analysed);
}

TEST(IsoAnalyse, WitnessesThatAgree)
{
    struct Case
    {
        const char* name;
        uint32_t movieDuration;  // mvhd, at 1000
        uint32_t headerDuration;  // tkhd, at 1000
        uint32_t mediaScale;
        uint32_t mediaDuration;
        const char* duration;
        bool damaged;
    };
    const Case cases[] = {
        // tkhd alone against mdhd and mvhd, which agree on 10 s.
        {"tkhd overwritten", 10000, 0xFFFFFFFE, 12800, 128000, "duration=10 ", false},
        {"tkhd of 2^31", 10000, 0x80000000, 12800, 128000, "duration=10 ", false},
        // Edits that cut the media: tkhd and mvhd agree.
        {"tkhd shorter by its edits", 8000, 8000, 12800, 128000, "duration=8 ", false},
        // Each says something else, and every one is longer than the
        // file's bytes can last: none is believed.
        {"no witness survives", 0x7FFFFFFF, 0xFFFFFFFE, 1, 0x7FFFFFFF, "duration=1 ", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackParts video = kVideo;
        video.headerDuration = c.headerDuration;
        video.scale = c.mediaScale;
        video.mediaDuration = c.mediaDuration;
        std::string moov = Mvhd(1000, c.movieDuration) + Trak(video);
        const Checked run = CheckIso(Ftyp("isom") + Box("moov", moov));
        EXPECT_NE(std::string::npos, run.record.find(c.duration)) << run.record;
        EXPECT_EQ(c.damaged, run.info->GetIntegrity().IsDamaged());
    }
}

// ---- hostile sizes: bounded time and memory, no crash ----

TEST(IsoAnalyse, AbsurdSizes)
{
    const std::string moov = Moov({kVideo, kAudio});
    // A top-level box that claims 2^63 bytes is cut at the end of the file.
    EXPECT_EQ(kMovieRecord, RunIso(Ftyp("isom") + moov + Be32(1) + "mdat" + Be64(1ull << 63) + Zeros(16)).record);
    EXPECT_FALSE(RunIso(Ftyp("isom") + Be32(1) + "mdat" + Be64(1ull << 63) + moov).analysed);
    // Inside the moov, a child that claims more than its parent ends the
    // walk there: no track is left, and the movie says so.
    const std::string bigChild = Box("moov", Mvhd(1000, 10000) + Be32(1) + "trak" + Be64(1ull << 63) + Trak(kVideo));
    const Checked noTrack = CheckIso(Ftyp("isom") + bigChild);
    EXPECT_EQ(kNoStreamRecord, noTrack.record);
    EXPECT_TRUE(noTrack.info->GetIntegrity().HasNoStream());
    // Sizes below the header's own size.
    for (uint32_t size : {2u, 7u})
        EXPECT_FALSE(RunIso(Ftyp("isom") + Be32(size) + "moov" + moov.substr(8)).analysed) << size;
    EXPECT_FALSE(RunIso(Ftyp("isom") + Be32(1) + "moov" + Be64(12) + moov.substr(8)).analysed);
}

TEST(IsoAnalyse, DeepNestingAndManyBoxes)
{
    // 10,000 boxes nested inside a trak, then a whole movie.
    std::string nested;
    for (int i = 0; i < 10000; ++i)
        nested = Box(i % 2 ? "trak" : "mdia", nested);
    EXPECT_EQ(kMovieRecord, RunIso(Ftyp("isom") + Box("moov", Mvhd(1000, 10000) + Box("trak", nested) +
                                                               Trak(kVideo) + Trak(kAudio)))
                                .record);
    // 300,000 empty top-level boxes before the moov: the walk gives up
    // within its budget rather than costing time in proportion.
    std::string many;
    for (int i = 0; i < 300000; ++i)
        many += Box("free", "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunIso(Ftyp("isom") + many + Moov({kVideo})).analysed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

namespace
{
std::string LargeHeader(const std::string& type, uint64_t size)
{
    return Be32(1) + type + Be64(size);
}
}

// Counts that the file declares cost no time: a track run claiming 2^28
// or 2^32 - 1 samples of 8 bytes (the run in a sparse file of 2 or 32 GiB),
// 1,024 tracks whose sample size tables hold 2^22 entries each (16 GiB).
namespace
{
// A file's bytes as the analysis reads them, counted: what it costs,
// whatever the counts the file declares.
class CountingSource : public ByteSource
{
public:
    explicit CountingSource(const std::string& path) : file(FileSource::Open(path)) {}
    uint64_t Size() const override { return file ? file->Size() : 0; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override
    {
        const size_t got = file ? file->ReadAt(offset, buffer, length) : 0;
        bytesRead += got;
        return got;
    }
    uint64_t bytesRead = 0;

private:
    std::unique_ptr<FileSource> file;
};

// The tables below declare 2 GiB to 32 GiB of entries, all in holes of
// sparse files: walked one by one, they would be read. The reader spends a
// budget of 2^24 table entries a file (8 bytes each at the most), and the
// headers of the boxes around them.
const uint64_t kMostBytesRead = (uint64_t(1) << 24) * 8 + (uint64_t(8) << 20);
}

// The work on a file never depends on a count it declares: a run of 2^28
// or 2^32 - 1 entries, 1,024 tracks of 4 Mi sample sizes each, cost at
// most the reader's budget (counted in bytes read, not timed).
TEST(IsoAnalyse, DeclaredCountsCostNoTime)
{
    TrackParts video = kVideo;
    video.headerDuration = 0;
    video.mediaDuration = 0;
    video.sizes = Stsz(0, 0);
    const std::string trex = Box("trex", Full() + Be32(1) + Be32(1) + Be32(512) + Be32(1000) + Be32(0));
    const std::string head = Ftyp("iso5") + Moov({video}, Box("mvex", trex));
    const std::string tfhd = Box("tfhd", Full(0, 0x20000) + Be32(1));
    for (uint64_t count : {1ull << 28, 0xFFFFFFFFull})
    {
        SCOPED_TRACE(count);
        const uint64_t trun = 16 + 8 + count * 8;
        const uint64_t traf = 16 + tfhd.size() + trun;
        const uint64_t moof = 16 + traf;
        const ScratchFile file("runs.mp4", "");
        WriteSparse(file.path, {{0, head + LargeHeader("moof", moof) + LargeHeader("traf", traf) + tfhd +
                                        LargeHeader("trun", trun) + Full(0, 0x300) + Be32(static_cast<uint32_t>(count))},
                                {head.size() + moof - 1, std::string(1, '\0')}});
        CountingSource source(file.path);
        const StreamChecks::Outcome run = StreamChecks::Run(source);
        EXPECT_GT(kMostBytesRead, source.bytesRead);
        EXPECT_TRUE(run.recognised);
        // The run is not counted: the rate is trex's, not millions of fps.
        EXPECT_NE(std::string::npos, run.Record().find("fps=25.000")) << run.Record();
    }

    const uint64_t entries = 1u << 22;
    const std::string stsd = Box("stsd", Full() + Be32(1) + VisualEntry("avc1", 640, 480));
    const uint64_t stsz = 16 + 12 + entries * 4;
    const uint64_t stbl = 16 + stsd.size() + stsz;
    const uint64_t minf = 16 + stbl;
    const std::string media = Mdhd(12800, 128000) + Hdlr("vide");
    const uint64_t mdia = 16 + media.size() + minf;
    const std::string tkhd = Tkhd(1, 10000);
    const uint64_t trak = 16 + tkhd.size() + mdia;
    const std::string mvhd = Mvhd(1000, 10000);
    const uint64_t tracks = 1024;
    const uint64_t moov = 16 + mvhd.size() + tracks * trak;
    const std::string ftyp = Ftyp("isom");
    std::vector<std::pair<uint64_t, std::string>> pieces = {{0, ftyp + LargeHeader("moov", moov) + mvhd}};
    uint64_t at = ftyp.size() + 16 + mvhd.size();
    for (uint64_t i = 0; i < tracks; ++i, at += trak)
        pieces.push_back({at, LargeHeader("trak", trak) + tkhd + LargeHeader("mdia", mdia) + media +
                                  LargeHeader("minf", minf) + LargeHeader("stbl", stbl) + stsd +
                                  LargeHeader("stsz", stsz) + Full() + Be32(0) + Be32(entries)});
    pieces.push_back({at - 1, std::string(1, '\0')});
    const ScratchFile file("tracks.mp4", "");
    WriteSparse(file.path, pieces);
    CountingSource source(file.path);
    const StreamChecks::Outcome run = StreamChecks::Run(source);
    EXPECT_GT(kMostBytesRead, source.bytesRead);
    EXPECT_TRUE(run.recognised);
    EXPECT_NE(std::string::npos, run.Record().find("duration=10 640x480")) << run.Record();
}

// Values that no file can hold, never printed: cut at every length,
// each byte inverted, each 32-bit field of the movie box set to 0,
// 0x7FFFFFFF, 0x80000000 and 0xFFFFFFFF. A sample table of more samples
// than the file has bytes is not believed, and the file is marked.
TEST(IsoHostile, ValuesStaySane)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("iso/h264-aac-faststart.mp4"));
    const size_t moovAt = bytes.find("moov") - 4;
    const size_t moovEnd = moovAt + (static_cast<unsigned char>(bytes[moovAt]) << 24 |
                                     static_cast<unsigned char>(bytes[moovAt + 1]) << 16 |
                                     static_cast<unsigned char>(bytes[moovAt + 2]) << 8 |
                                     static_cast<unsigned char>(bytes[moovAt + 3]));
    const ScratchFile file("hostile.mp4", bytes);
    for (size_t n = 0; n < bytes.size(); n += 7)
    {
        ASSERT_EQ(0, truncate(file.path.c_str(), static_cast<off_t>(n)));
        const Checked run = CheckIsoFile(file.path);
        TestFiles::ExpectSane(*run.info, bytes.size(), "cut at " + std::to_string(n));
    }
    TestFiles::WriteFile(file.path, bytes);
    const int fd = open(file.path.c_str(), O_WRONLY);
    ASSERT_LE(0, fd);
    for (size_t i = moovAt; i < moovEnd; ++i)
    {
        const char flipped = static_cast<char>(~bytes[i]);
        ASSERT_EQ(1, pwrite(fd, &flipped, 1, static_cast<off_t>(i)));
        TestFiles::ExpectSane(*CheckIsoFile(file.path).info, bytes.size(), "flipped at " + std::to_string(i));
        ASSERT_EQ(1, pwrite(fd, &bytes[i], 1, static_cast<off_t>(i)));
    }
    for (size_t i = moovAt + 8; i + 4 <= moovEnd; i += 4)
        for (uint32_t value : {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        {
            const std::string field = Be32(value);
            ASSERT_EQ(4, pwrite(fd, field.data(), 4, static_cast<off_t>(i)));
            TestFiles::ExpectSane(*CheckIsoFile(file.path).info, bytes.size(),
                       "field at " + std::to_string(i) + " set to " + std::to_string(value));
            ASSERT_EQ(4, pwrite(fd, bytes.data() + i, 4, static_cast<off_t>(i)));
        }
    close(fd);

    TrackParts video = kVideo;
    video.sizes = Stsz(7, 0x7FFFFFFF);
    const Checked unbacked = CheckIso(Ftyp("isom") + Moov({video}));
    EXPECT_NE(std::string::npos, unbacked.record.find("fps=nan")) << unbacked.record;
    EXPECT_TRUE(unbacked.info->GetIntegrity().IsDamaged());
    EXPECT_TRUE(CheckIso(Ftyp("isom") + Moov({kVideo})).info->GetIntegrity().IsWhole());
    // Cut inside its media data: the record is the whole file's, and the
    // bytes missing are those the mdat declares past the end.
    const Checked cut = CheckIso(bytes.substr(0, moovEnd + 100));
    EXPECT_TRUE(cut.info->GetIntegrity().IsCut());
    EXPECT_EQ(bytes.size() - moovEnd - 100, cut.info->GetIntegrity().BytesMissing());
}

// A sparse file of 5 GiB whose moov follows a 64-bit mdat: only the headers
// at both ends are read.
TEST(IsoAnalyse, MoovAfterFourGiBOfMediaData)
{
    const uint64_t mdatSize = (5ull << 30);
    const std::string head = Ftyp("isom") + Be32(1) + "mdat" + Be64(mdatSize);
    const ScratchFile file("big.mp4", head);
    {
        std::fstream out(file.path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(head.size() - 16 + mdatSize));
        const std::string moov = Moov({kVideo, kAudio});
        out.write(moov.data(), static_cast<std::streamsize>(moov.size()));
    }
    const Outcome outcome = RunIsoFile(file.path);
    EXPECT_TRUE(outcome.analysed);
    EXPECT_EQ(kMovieRecord, outcome.record);
}

// ---- files cut short and damaged ----

TEST(IsoAnalyse, CutAtEveryLength)
{
    // moov first: once it is whole, the record is the whole file's;
    // before that the analyser reports no more than the whole boxes gave.
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("iso/h264-aac-faststart.mp4"));
    const Outcome whole = RunIso(bytes);
    ASSERT_TRUE(whole.analysed);
    const size_t moovAt = bytes.find("moov") - 4;
    const size_t moovSize = static_cast<unsigned char>(bytes[moovAt]) << 24 |
                            static_cast<unsigned char>(bytes[moovAt + 1]) << 16 |
                            static_cast<unsigned char>(bytes[moovAt + 2]) << 8 |
                            static_cast<unsigned char>(bytes[moovAt + 3]);
    // Written once, then cut shorter and shorter in place.
    const ScratchFile file("cut.mp4", bytes);
    for (size_t n = bytes.size() + 1; n-- > 0;)
    {
        ASSERT_EQ(0, truncate(file.path.c_str(), static_cast<off_t>(n)));
        const Outcome cut = RunIsoFile(file.path);
        if (n >= moovAt + moovSize)
        {
            ASSERT_EQ(whole.record, cut.record) << "cut at " << n;
        }
        else if (cut.analysed && cut.record != kNoStreamRecord)
        {
            // A cut movie box may leave no whole track: the file is then
            // reported with none. Every value that a cut file gives is the
            // whole file's, or shown as unknown (a frame rate of n/a, a bitrate of 0);
            // every audio track it lists is the whole file's.
            std::istringstream cutFields(cut.record.substr(0, cut.record.find('\n')));
            std::istringstream wholeFields(whole.record.substr(0, whole.record.find('\n')));
            std::string mine;
            std::string theirs;
            while (cutFields >> mine && wholeFields >> theirs)
            {
                if (mine != "fps=nan" && mine != "video=0")
                {
                    ASSERT_EQ(theirs, mine) << "cut at " << n;
                }
            }
            ASSERT_NE(std::string::npos, whole.record.find(AudioLines(cut.record))) << "cut at " << n;
        }
    }
}

TEST(IsoAnalyse, FlippedBytes)
{
    // Every byte of the movie box of a real file inverted in turn: any
    // outcome but a crash or undefined behaviour (the sanitizer build).
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("iso/h264-aac-faststart.mp4"));
    const size_t moovAt = bytes.find("moov") - 4;
    const ScratchFile file("flipped.mp4", bytes);
    const int fd = open(file.path.c_str(), O_WRONLY);
    ASSERT_LE(0, fd);
    for (size_t i = moovAt; i < moovAt + 1500 && i < bytes.size(); ++i)
    {
        const char flipped = static_cast<char>(~bytes[i]);
        ASSERT_EQ(1, pwrite(fd, &flipped, 1, static_cast<off_t>(i)));
        const Outcome outcome = RunIsoFile(file.path);
        ASSERT_EQ(1, pwrite(fd, &bytes[i], 1, static_cast<off_t>(i)));
        ASSERT_TRUE(outcome.opened) << i;
    }
    close(fd);
}

TEST(EsDescriptorParse, CutDescriptors)
{
    // A whole descriptor parses; cut anywhere before the end of the
    // decoder config it does not, and never reads past what it was given.
    const std::string box = Esds(0x40, 128000, "\x13\x90");
    const std::string payload = box.substr(12);
    EsDescriptor whole;
    ASSERT_TRUE(whole.Parse(reinterpret_cast<const unsigned char*>(payload.data()), payload.size()));
    EXPECT_EQ(0x40, whole.objectType);
    EXPECT_EQ(128000u, whole.avgBitrate);
    ASSERT_EQ(2u, whole.specificSize);
    Mpeg4AudioConfig config;
    ASSERT_TRUE(config.Parse(whole.specific, whole.specificSize));
    EXPECT_EQ(22050u, config.sampleRate);
    EXPECT_EQ(2u, config.channels);
    for (size_t n = 0; n < 20; ++n)
    {
        std::vector<unsigned char> cut(payload.begin(), payload.begin() + static_cast<long>(n));
        EsDescriptor d;
        EXPECT_FALSE(d.Parse(cut.data(), cut.size())) << n;
    }
    // A reserved rate index.
    const unsigned char reserved[] = {0x16, 0x88};
    EXPECT_FALSE(config.Parse(reserved, sizeof reserved));
}

// ---- tags ----

namespace
{
std::string Data(const std::string& text)
{
    return Box("data", Be32(1) + Be32(0) + text);
}

// A movie of one AAC track whose moov/udta holds the given boxes.
std::string TaggedMovie(const std::string& udta)
{
    return Ftyp("M4A ") + Moov({kAudio}, Box("udta", udta));
}

std::string ItemList(const std::string& items)
{
    return Box("meta", Full() + Hdlr("mdir") + Box("ilst", items));
}

std::string TagLines(const CMediaInfo& info)
{
    std::string out;
    for (const TagList::Entry& entry : info.FileTags().Entries())
        out += (out.empty() ? "" : " | ") + entry.first + "=" + entry.second.substr(0, 16);
    return out;
}
}

// The item list and QuickTime texts, and what a hostile one gives: the
// items that lie whole within their boxes, a bounded number of them, and
// valid reports.
TEST(IsoTags, HostileItemLists)
{
    std::string nested = Box("\251nam", Data("Au fond"));
    for (int i = 0; i < 10000; ++i)
        nested = Box("ilst", nested);
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += Box("\251cmt", Data("c"));
    const std::string artist = Box("\251ART", Data("Anna"));
    struct Case
    {
        const char* what;
        std::string udta;
        const char* tags;
    };
    const Case cases[] = {
        {"plain, QuickTime meta without version", Box("meta", Hdlr("mdir") + Box("ilst", artist)), "artist=Anna"},
        {"an ilst nested 10,000 deep", ItemList(nested + artist), "artist=Anna"},
        {"a data box declaring 2 GB",
         ItemList(Box("\251nam", Be32(0x80000000u) + "data" + Be32(1) + Be32(0) + "Titre") + artist), "artist=Anna"},
        {"an item declaring 2 GB ends the list", ItemList(artist + Be32(0x80000000u) + "\251nam" + Data("x")),
         "artist=Anna"},
        {"a cover is passed over", ItemList(Box("covr", Box("data", Be32(13) + Be32(0) + std::string(5000, 'J'))) + artist),
         "artist=Anna"},
        {"an item over 64 KiB is passed over", ItemList(Box("\251lyr", Data(std::string(70000, 'l'))) + artist),
         "artist=Anna"},
        {"QuickTime text past its box", Box("\251nam", Be16(400) + Be16(0) + "Titre") + Box("\251cmt", Be16(4) + Be16(0) + "Note"),
         "comment=Note"},
    };
    for (const Case& c : cases)
    {
        bool recognised = false;
        const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(TaggedMovie(c.udta), recognised);
        EXPECT_TRUE(recognised) << c.what;
        EXPECT_EQ(c.tags, TagLines(*info)) << c.what;
        EXPECT_EQ(1u, info->GetAudioTrackCount()) << c.what;
        TagChecks::ExpectValidReports(*info, c.what);
    }

    // 100,000 items: the first ones up to the file's budget.
    bool recognised = false;
    const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(TaggedMovie(ItemList(many)), recognised);
    EXPECT_TRUE(recognised);
    EXPECT_EQ(TagBudget::kItems, info->FileTags().Size());
    TagChecks::ExpectValidReports(*info, "100,000 items");
}

// mdhd's language in both versions, and a box cut before it.
TEST(IsoTags, MediaHeaderLanguage)
{
    const uint16_t fre = 6 << 10 | 18 << 5 | 5;
    const std::string version0 = Box("mdhd", Full() + Be32(0) + Be32(0) + Be32(48000) + Be32(480000) + Be16(fre) + Be16(0));
    const std::string version1 =
        Box("mdhd", Full(1) + Be64(0) + Be64(0) + Be32(48000) + Be64(480000) + Be16(2) + Be16(0));
    const std::string cut = Box("mdhd", Full() + Be32(0) + Be32(0) + Be32(48000) + Be32(480000));
    struct Case
    {
        std::string mdhd;
        const char* language;
    };
    for (const Case& c : {Case{version0, "fre"}, Case{version1, "ger"}, Case{cut, ""}})
    {
        const std::string stbl = Box("stbl", Box("stsd", Full() + Be32(1) + kAudio.entry) + kAudio.sizes);
        const std::string trak = Box("trak", Tkhd(2, 10000) + Box("mdia", c.mdhd + Hdlr("soun") + Box("minf", stbl)) +
                                                 Box("udta", Box("name", "Voix")));
        bool recognised = false;
        const std::unique_ptr<CMediaInfo> info =
            TagChecks::Analyse(Ftyp("M4A ") + Box("moov", Mvhd(1000, 10000) + trak), recognised);
        ASSERT_TRUE(recognised);
        ASSERT_EQ(1u, info->GetAudioTrackCount());
        EXPECT_EQ(c.language, info->AudioDetails(0)->language);
        EXPECT_EQ("Voix", info->AudioDetails(0)->title);
    }
}
