#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "tests/OggPages.h"
#include "tests/TestFiles.h"
#include "formats/ogg/COgm.h"
#include "model/CMediaInfo.h"

// Opus, FLAC, Speex and Theora streams in Ogg, Skeleton streams, chained
// files; and the same record whether a file is read whole or at both ends.
namespace
{
using OggPages::FlacHead;
using OggPages::kFirst;
using OggPages::kLast;
using OggPages::OpusHead;
using OggPages::Page;
using OggPages::SkeletonHead;
using OggPages::SpeexHead;
using OggPages::TheoraId;
using OggPages::VorbisId;

const uint64_t kAlwaysWhole = std::numeric_limits<uint64_t>::max();

struct Scanned
{
    bool analysed = false;
    bool bothEnds = false;
    std::string summary;  // TestFiles::Summary
    uint64_t videoBytes = 0;
};

// The Ogg analyser on path; files longer than wholeScanLimit may be read at
// both ends.
Scanned ScanWith(const std::string& path, uint64_t wholeScanLimit)
{
    CMediaInfo info;
    Scanned result;
    {
        TestFiles::OpenedFile opened(path);
        COgm ogm(&info);
        ogm.SetWholeScanLimit(wholeScanLimit);
        if (!ogm.Claim(opened.Head()))
            return result;
        result.analysed = ogm.Analyse(nullptr);
        result.bothEnds = ogm.ReadBothEnds();
    }
    result.summary = TestFiles::Summary(info);
    result.videoBytes = info.GetVideoBytes();
    return result;
}

// Reads the file whole, then at both ends even when it is small, and checks
// that the two records agree field by field. Returns the whole scan's, and
// whether the ends were used.
Scanned ScanBothWays(const std::string& path, bool* bothEndsUsed = nullptr, uint64_t wholeScanLimit = 0)
{
    const Scanned whole = ScanWith(path, kAlwaysWhole);
    const Scanned ends = ScanWith(path, wholeScanLimit);
    EXPECT_FALSE(whole.bothEnds);
    EXPECT_EQ(whole.analysed, ends.analysed);
    EXPECT_EQ(whole.summary, ends.summary);
    EXPECT_EQ(whole.videoBytes, ends.videoBytes);
    if (bothEndsUsed != nullptr)
        *bothEndsUsed = ends.bothEnds;
    return whole;
}

Scanned ScanBytes(const std::string& bytes, bool* bothEndsUsed = nullptr, uint64_t wholeScanLimit = 0)
{
    const std::string path = TestFiles::TempDir() + "/s.ogg";
    TestFiles::WriteFile(path, bytes);
    const Scanned result = ScanBothWays(path, bothEndsUsed, wholeScanLimit);
    unlink(path.c_str());
    return result;
}

// One audio stream of n data pages after its first page; page i (from 1)
// at granule position step × i, with `fill` bytes of data.
std::string AudioStream(uint32_t serial, const std::string& head, int n, int64_t step, size_t fill = 100)
{
    std::string out = Page(serial, 0, kFirst, 0, {head});
    for (int i = 1; i <= n; ++i)
        out += Page(serial, static_cast<uint32_t>(i), i == n ? kLast : 0, step * i, {std::string(fill, 'a')});
    return out;
}
}

// Files from opusenc, flac, speexenc and ffmpeg (tests/data/make-ogg.sh),
// cross-checked with ffprobe and mediainfo. Each is also read at both ends.
TEST(OggStreams, RealFiles)
{
    const struct
    {
        const char* file;
        bool bothEnds;  // whether the ends alone may give the record
        const char* summary;
    } cases[] = {
        // 1.5065 s: the 312 samples of pre-skip are not counted. Output rate
        // 48000 Hz, whatever the input rate (44100 Hz). 8007 bytes over
        // 1.5065 s: 42.5 kbit/s.
        {"opusenc-stereo-44100.opus", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Opus] 2ch 48000Hz 43kbps 2s"},
        {"ffmpeg-mono-16000.opus", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Opus] 1ch 48000Hz 13kbps 2s"},
        // 1.2 s, no stated bitrate: 12503 bytes over 1.2 s.
        {"flac-mono-8000.oga", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg FLAC] 1ch 8000Hz 83kbps 1s"},
        // speexenc states no bitrate (-1): the file's average.
        {"speexenc-wb-16000.spx", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Speex] 1ch 16000Hz 14kbps 2s"},
        {"speexenc-nb-vbr-8000.spx", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Speex] 1ch 8000Hz 20kbps 2s"},
        // ffmpeg states 12800 bit/s.
        {"ffmpeg-speex-16000.spx", true,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Speex] 1ch 16000Hz 13kbps 1s"},
        // The picture is 56x40 in a coded frame of 64x48; 18 frames at 12 fps.
        {"ffmpeg-theora-vorbis.ogv", false,
         "type=OGG Movie duration=2 56x40 fps=12.000 codec=[Theora (4CC : theo)] video=21 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 22050Hz 24kbps 2s"},
        // Two links, one track each; read whole.
        {"oggenc-chained-2-links.ogg", false,
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 11025Hz 20kbps 2s\n"
         "audio=[Ogg Vorbis] 2ch 16000Hz 35kbps 3s"},
        // The files that were there before.
        {"oggenc-mono-22050.ogg", true, nullptr},
        {"oggenc-stereo-44100.ogg", true, nullptr},
        {"ffmpeg-5.1-48000.ogg", true, nullptr},
        {"ffmpeg-mono-8000.ogg", true, nullptr},
        {"ogm-video-mp3-ac3-text.ogm", false, nullptr},
        {"ogm-video-vorbis.ogm", false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = TestFiles::Data(std::string("ogg/") + c.file);
        bool bothEnds = false;
        const Scanned whole = ScanBothWays(path, &bothEnds);
        EXPECT_TRUE(whole.analysed);
        EXPECT_EQ(c.bothEnds, bothEnds);
        if (c.summary != nullptr)
        {
            EXPECT_EQ(c.summary, whole.summary);
        }
        // Through the whole chain too.
        CMediaInfo* info = nullptr;
        ASSERT_TRUE(TestFiles::Analyse(path, info));
        std::unique_ptr<CMediaInfo> owned(info);
        EXPECT_EQ(whole.summary, TestFiles::Summary(*info));
    }
}

// Headers built byte by byte: what each field becomes.
TEST(OggStreams, CraftedHeaders)
{
    const struct
    {
        const char* what;
        std::string file;
        const char* summary;
    } cases[] = {
        {"Opus: pre-skip of 3840 samples is no part of the duration; 48000 Hz whatever the input rate",
         AudioStream(1, OpusHead(2, 3840, 44100), 10, 4800 * 5 + 384),
         // last granule 240000 + 3840: 5 s; 47 + 10 × 128 bytes over 5 s.
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Opus] 2ch 48000Hz 2kbps 5s"},
        {"Opus: a stream that ends within its pre-skip lasts 0 s",
         AudioStream(1, OpusHead(1, 3840, 48000), 1, 3000),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Opus] 1ch 48000Hz 0kbps 0s"},
        {"Opus header of another version: not a track",
         AudioStream(1, "OpusHead\x10" + OpusHead(1, 0, 0).substr(9), 1, 48000),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"FLAC: rate and channels from STREAMINFO, duration from granule positions",
         AudioStream(1, FlacHead(6, 96000, 0), 4, 96000 * 3),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg FLAC] 6ch 96000Hz 0kbps 12s"},
        {"FLAC with a sample rate of 0: not a track", AudioStream(1, FlacHead(2, 0, 0), 1, 1000),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"Speex: the stated bitrate", AudioStream(1, SpeexHead(1, 8000, 8000), 2, 8000 * 30),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Speex] 1ch 8000Hz 8kbps 60s"},
        {"Speex header cut short: not a track", AudioStream(1, SpeexHead(1, 8000, 8000).substr(0, 60), 1, 8000),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"Theora: granule position = keyframe << 6 | frames since; frames counted from 1",
         Page(1, 0, kFirst, 0, {TheoraId(320, 180, 25, 1, 6)}) +
             Page(1, 1, 0, (240 << 6) | 10, {std::string(25000 - 42, 'v')}),
         // 250 frames at 25 fps; 25000 bytes over 10 s.
         "type=OGG Movie duration=10 320x180 fps=25.000 codec=[Theora (4CC : theo)] video=20 subtitles=0"},
        {"Theora before 3.2.1 counts frames from 0",
         Page(1, 0, kFirst, 0, {TheoraId(64, 64, 30000, 1001, 5, 0)}) + Page(1, 1, 0, (290 << 5) | 8, {"v"}),
         // 299 frames at 29.97 fps: 9.98 s.
         "type=OGG Movie duration=10 64x64 fps=29.970 codec=[Theora (4CC : theo)] video=0 subtitles=0"},
        {"Theora without a frame rate: no video",
         Page(1, 0, kFirst, 0, {TheoraId(64, 64, 0, 1, 6)}) + Page(1, 1, 0, 640, {"v"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"a Skeleton stream is no track; the streams it describes are",
         Page(1, 0, kFirst, 0, {SkeletonHead()}) + Page(2, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) +
             Page(1, 1, kLast, 0, {std::string("fisbone\0", 8) + std::string(44, '\0')}) +
             Page(2, 1, kLast, 8000 * 7, {"a"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 8000Hz 8kbps 7s"},
        {"Vorbis without a nominal bitrate: the average of a file of one stream",
         AudioStream(1, VorbisId(1, 8000, 0), 4, 8000, 1000),
         // 58 + 4 × 1031 bytes over 4 s.
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 8000Hz 8kbps 4s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Scanned result = ScanBytes(c.file);
        EXPECT_TRUE(result.analysed);
        EXPECT_EQ(c.summary, result.summary);
    }
}

// Two streams without a stated bitrate: each one's own bytes over its own
// duration, which only a whole scan can count.
TEST(OggStreams, AverageBitratesOfSeveralStreams)
{
    // Stream 1: its first page of 47 bytes and 10 pages of 1031; stream 2: 79
    // bytes and 5 pages of 1031.
    std::string file = Page(1, 0, kFirst, 0, {OpusHead(1, 0, 48000)}) + Page(2, 0, kFirst, 0, {FlacHead(1, 8000, 0)});
    for (uint32_t i = 1; i <= 10; ++i)
    {
        file += Page(1, i, 0, 48000 * i, {std::string(1000, 'o')});
        if (i % 2 == 0)
            file += Page(2, i / 2, 0, 8000 * i, {std::string(1000, 'f')});
    }
    bool bothEnds = true;
    const Scanned result = ScanBytes(file, &bothEnds);
    EXPECT_FALSE(bothEnds);
    // (47 + 10 × 1031) × 8 / 10 s and (79 + 5 × 1031) × 8 / 10 s.
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Opus] 1ch 48000Hz 8kbps 10s\n"
              "audio=[Ogg FLAC] 1ch 8000Hz 4kbps 10s",
              result.summary);
}

namespace
{
const uint64_t kDefaultLimit = 1 << 20;  // what the analyser reads whole by default

// Streams of `pages` data pages of 4000 bytes each, interleaved page by page,
// each from its own first page; stream k at granule position rate × i on
// page i (one second a page). Page numbers run on from firstPageNo.
std::string Interleaved(const std::vector<std::pair<uint32_t, std::string>>& heads, uint32_t rate, int pages,
                        bool withFirstPages = true, uint32_t firstPageNo = 1)
{
    std::string out;
    if (withFirstPages)
        for (const auto& head : heads)
            out += Page(head.first, 0, kFirst, 0, {head.second});
    for (int i = 1; i <= pages; ++i)
        for (const auto& head : heads)
            out += Page(head.first, firstPageNo + static_cast<uint32_t>(i) - 1, i == pages ? kLast : 0,
                        static_cast<int64_t>(rate) * i, {std::string(4000, 'd')});
    return out;
}
}

// Files above a megabyte: read at both ends exactly when the ends give the
// same record, and read whole otherwise. The two records agree on every one.
TEST(OggStreams, BothEndsOrWhole)
{
    const std::string vorbis = VorbisId(2, 44100, 128000);
    const std::string text = std::string("\x01text\0\0\0\0", 9) + std::string(48, '\0');
    const std::string video = std::string("\x01video\0\0\0XVID", 13) + std::string(4, '\0') +
                              std::string("\x80\x1A\x06\0\0\0\0\0\x01\0\0\0\0\0\0\0", 16) + std::string(24, '\0');
    std::string cutEnd = Interleaved({{1, vorbis}}, 44100, 400);
    cutEnd.resize(cutEnd.size() - 10);
    std::string damagedStart = Interleaved({{1, vorbis}}, 44100, 400);
    damagedStart.insert(100, "garbage");
    std::string damagedEnd = Interleaved({{1, vorbis}}, 44100, 400);
    damagedEnd.insert(damagedEnd.size() - 5000, "garbage");
    // A short stream that ends more than a megabyte before the end.
    std::string early = Page(1, 0, kFirst, 0, {vorbis}) + Page(2, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) +
                        Page(2, 1, kLast, 8000 * 9, {"x"}) + Interleaved({{1, vorbis}}, 44100, 400, false);
    const struct
    {
        const char* what;
        std::string file;
        bool bothEnds;
    } cases[] = {
        {"one Vorbis stream", Interleaved({{1, vorbis}}, 44100, 400), true},
        {"two audio streams that state their bitrates, and a text stream",
         Interleaved({{1, vorbis}, {2, SpeexHead(1, 44100, 24000)}, {3, text}}, 44100, 200), true},
        {"an Opus stream beside a text stream: its own bytes make its bitrate",
         Interleaved({{1, OpusHead(2, 312, 48000)}, {3, text}}, 48000, 200), false},
        {"a file with a video stream", Interleaved({{1, video}, {2, vorbis}}, 44100, 200), false},
        {"a chain whose last link reuses no serial",
         Interleaved({{1, vorbis}}, 44100, 200) + Interleaved({{2, VorbisId(1, 22050, 64000)}}, 22050, 200), false},
        {"a chain whose last link reuses the serial, its first page near the end",
         Interleaved({{1, vorbis}}, 44100, 300) + Interleaved({{1, VorbisId(1, 22050, 64000)}}, 22050, 2), false},
        {"the last page cut off", cutEnd, false},
        {"damage among the first pages", damagedStart, false},
        {"damage near the end", damagedEnd, false},
        {"a stream that ends far from the end", early, false},
        {"Opus and FLAC without stated bitrates, in one file",
         Interleaved({{1, OpusHead(2, 312, 48000)}, {2, FlacHead(1, 8000, 0)}}, 8000, 200), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.size(), kDefaultLimit);
        bool bothEnds = !c.bothEnds;
        const Scanned whole = ScanBytes(c.file, &bothEnds, kDefaultLimit);
        EXPECT_TRUE(whole.analysed);
        EXPECT_EQ(c.bothEnds, bothEnds);
        EXPECT_NE(std::string::npos, whole.summary.find("audio=")) << whole.summary;
    }
    // Files of a megabyte or less are read whole.
    bool bothEnds = true;
    ScanBytes(Interleaved({{1, vorbis}}, 44100, 200), &bothEnds, kDefaultLimit);
    EXPECT_FALSE(bothEnds);
}

// A sparse file above 4 GiB: the first pages, a hole, the last pages.
TEST(OggStreams, BothEndsOfAFileAboveFourGiB)
{
    const std::string path = TestFiles::TempDir() + "/huge.ogg";
    const std::string head = Page(5, 0, kFirst, 0, {VorbisId(2, 48000, 192000)}) +
                             Page(6, 0, kFirst, 0, {SpeexHead(1, 16000, 27800)}) + Page(5, 1, 0, 48000, {"a"});
    const std::string tail = Page(6, 1000, 0, INT64_C(16000) * 3 * 3600, {"s"}) +
                             Page(5, 1000, kLast, INT64_C(48000) * 3 * 3600, {"a"}) +
                             Page(6, 1001, kLast, INT64_C(16000) * 3 * 3600 + 16000, {"s"});
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::fwrite(head.data(), 1, head.size(), out);
    ASSERT_EQ(0, fseeko(out, INT64_C(4) << 30 | 12345, SEEK_SET));
    std::fwrite(tail.data(), 1, tail.size(), out);
    ASSERT_EQ(0, std::fclose(out));

    // Read at both ends only: a whole scan stops in the hole, 256 KiB of
    // zeros without a page being where the pages of a file end.
    const Scanned whole = ScanWith(path, kDefaultLimit);
    unlink(path.c_str());
    EXPECT_TRUE(whole.bothEnds);
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Vorbis] 2ch 48000Hz 192kbps 10800s\n"
              "audio=[Ogg Speex] 1ch 16000Hz 28kbps 10801s",
              whole.summary);
}

namespace
{
struct Checked
{
    std::string summary;
    Integrity integrity;
};

Checked CheckBytes(const std::string& bytes)
{
    const std::string path = TestFiles::TempDir() + "/c.ogg";
    TestFiles::WriteFile(path, bytes);
    Checked result;
    {
        CMediaInfo info;
        {
            TestFiles::OpenedFile opened(path);
            COgm ogm(&info);
            if (ogm.Claim(opened.Head()))
                ogm.Analyse(nullptr);
        }
        result.summary = TestFiles::Summary(info);
        result.integrity = info.GetIntegrity();
    }
    unlink(path.c_str());
    return result;
}
}

// A video stream is a fact of its header: one too short to round to a
// second lasts 1 s, and the file is a movie.
TEST(OggStreams, ShortTheoraIsStillVideo)
{
    // ffmpeg, 0.2 s; ffprobe: duration=0.200000, mediainfo: 200 ms.
    EXPECT_EQ("type=OGG Movie duration=1 32x32 fps=10.000 codec=[Theora (4CC : theo)] video=40 subtitles=0",
              CheckBytes(TestFiles::ReadFile(TestFiles::Data("ogg/ffmpeg-theora-short.ogv"))).summary);
    // An identification header and no frame at all.
    const Checked empty = CheckBytes(Page(1, 0, kFirst | kLast, 0, {TheoraId(64, 48, 25, 1, 6)}));
    EXPECT_EQ("type=OGG Movie duration=1 64x48 fps=25.000 codec=[Theora (4CC : theo)] video=0 subtitles=0",
              empty.summary);
    EXPECT_TRUE(empty.integrity.IsWhole());
}

// A file that holds no stream says so, with its type and no invented value.
TEST(OggStreams, NoUsableStream)
{
    for (const std::string& bytes : {std::string("OggS\0", 5), std::string("OggS"),
                                     Page(1, 0, kFirst, 0, {SkeletonHead()})})
    {
        const Checked c = CheckBytes(bytes);
        EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0", c.summary);
        EXPECT_TRUE(c.integrity.HasNoStream());
    }
    EXPECT_FALSE(CheckBytes(Page(1, 0, kFirst | kLast, 8000, {VorbisId(1, 8000, 8000)})).integrity.HasNoStream());
}

// Witnesses that disagree: a granule position overwritten with a value no
// encoder writes, a byte rate or time unit out of range, zeros after the
// last page. The values the other witnesses agree on are kept.
TEST(OggStreams, AbsurdValuesAreNotPrinted)
{
    // Opus: 4 pages of 20 ms each... then the last position overwritten.
    std::string opus = Page(1, 0, kFirst, 0, {OpusHead(2, 312, 48000)});
    for (uint32_t i = 1; i <= 4; ++i)
        opus += Page(1, i, 0, 312 + 48000 * i, {std::string(1000, 'o')});
    const Checked overwritten = CheckBytes(opus + Page(1, 5, kLast, INT64_C(0x7FFFFFFFFFFF), {"o"}));
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Opus] 2ch 48000Hz 8kbps 4s",
              overwritten.summary);
    EXPECT_TRUE(overwritten.integrity.IsDamaged());
    EXPECT_TRUE(CheckBytes(opus).integrity.IsWhole());

    // 2 MB of zeros after the pages (a preallocated recording): not audio,
    // not in the bitrate, and the scan stops in them.
    const Checked zeros = CheckBytes(opus + std::string(2 << 20, '\0'));
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Opus] 2ch 48000Hz 8kbps 4s",
              zeros.summary);
    EXPECT_TRUE(zeros.integrity.HasJunkAfter());
    EXPECT_EQ(uint64_t(2) << 20, zeros.integrity.BytesAfter());
    EXPECT_FALSE(zeros.integrity.IsDamaged());
}

// A real Opus file followed by 2 MB of zeros: the bitrate of the file alone.
TEST(OggStreams, RealOpusFollowedByZeros)
{
    const std::string opus = TestFiles::ReadFile(TestFiles::Data("ogg/opusenc-stereo-44100.opus"));
    const Checked c = CheckBytes(opus + std::string(2 << 20, '\0'));
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Opus] 2ch 48000Hz 43kbps 2s",
              c.summary);
    EXPECT_EQ(uint64_t(2) << 20, c.integrity.BytesAfter());

    // 100 GB of zeros behind it (a hole, read as they are asked for): the
    // scan stops where the pages stop, the rate is the stream's, and a few
    // hundred KiB are read, not the 100 GB.
    const TestFiles::SparseRun sparse = TestFiles::AnalyseSparse(opus.size() + 100000000000ull, opus, "");
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Opus] 2ch 48000Hz 43kbps 2s",
              sparse.record);
    EXPECT_GT(uint64_t(4) << 20, sparse.bytesRead);
}
