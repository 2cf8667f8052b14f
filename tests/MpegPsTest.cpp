// The MPEG program stream analyser on files from ffmpeg and spumux, on
// packs built by hand, and the MPEG video sequence header it reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "tests/ByteString.h"
#include "tests/TestFiles.h"
#include "formats/CAnalyser.h"
#include "formats/codecs/MpegVideoSequence.h"
#include "formats/mpegps/CMpegPs.h"
#include "model/CMediaInfo.h"

namespace
{
using ByteString::Be16;
using TestFiles::ScratchFile;

// ---- packs and packets built by hand ----

// An MPEG-2 pack header whose clock reference is scr (90 kHz).
std::string Pack(uint64_t scr)
{
    std::string b(14, '\0');
    b[0] = 0; b[1] = 0; b[2] = 1; b[3] = '\xBA';
    b[4] = static_cast<char>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03));
    b[5] = static_cast<char>(scr >> 20);
    b[6] = static_cast<char>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03));
    b[7] = static_cast<char>(scr >> 5);
    b[8] = static_cast<char>(((scr << 3) & 0xF8) | 0x04);
    b[9] = '\x01';
    b[10] = '\x01'; b[11] = '\x89'; b[12] = '\xC3';  // 25200 x 50 bytes/s
    b[13] = '\xF8';                                   // no stuffing
    return b;
}

// The 5 bytes of a PTS with the '0010' prefix.
std::string Pts(uint64_t pts)
{
    return std::string{static_cast<char>(0x21 | ((pts >> 29) & 0x0E)), static_cast<char>(pts >> 22),
                       static_cast<char>((pts >> 14) | 0x01), static_cast<char>(pts >> 7),
                       static_cast<char>((pts << 1) | 0x01)};
}

// An MPEG-2 PES packet with a PTS.
std::string Pes(unsigned char id, uint64_t pts, const std::string& payload)
{
    const std::string header = std::string("\x81\x80\x05", 3) + Pts(pts);
    return std::string("\0\0\1", 3) + static_cast<char>(id) + Be16(static_cast<uint16_t>(header.size() + payload.size())) +
           header + payload;
}

// MPEG-1 Layer II, 48000 Hz, 64 kbit/s, mono: 192 bytes, 24 ms.
std::string Mp2Frames(int count)
{
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += std::string("\xFF\xFD\x44\xC0", 4) + std::string(188, '\0');
    return frames;
}

// AC-3 at 48000 Hz, 64 kbit/s, 2/0: 256 bytes, 32 ms; behind the DVD
// substream header (ID, frame count, first access unit).
std::string Ac3Substream(int count)
{
    std::string frames = std::string("\x80\x01\x00\x01", 4);
    for (int i = 0; i < count; ++i)
        frames += std::string("\x0B\x77\x00\x00\x08\x40\x40", 7) + std::string(249, '\0');
    return frames;
}

std::string RunBytes(const std::string& bytes)
{
    const ScratchFile file("crafted.mpg", bytes);
    return TestFiles::RunFormat<CMpegPs>(file.path).record;
}

std::string Record(const std::string& path)
{
    CMediaInfo* raw = nullptr;
    TestFiles::Analyse(path, raw);
    const std::unique_ptr<CMediaInfo> info(raw);
    return TestFiles::Summary(*info);
}

}

// ---- files from ffmpeg and spumux (tests/data/make-mpegps.sh) ----

// Checked against ffprobe and mediainfo. Video durations count the
// pictures behind the last timestamp: ffmpeg's program streams time only
// the first picture of a packet, and both tools stop at that timestamp
// (1.56 s for 50 pictures at 25 fps). The video bitrate is the file's rate
// less the audio's, packing overhead included.
TEST(MpegPsFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        {"mpeg1-mp2.mpg", "type=MPEG-PS Video duration=2 64x48 fps=25.000 codec=[MPEG-1 (4CC : MPG1)] video=25 subtitles=0\n"
                          "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 2s"},
        {"mpeg2-mp2.m2p", "type=MPEG-PS Video duration=2 64x48 fps=29.970 codec=[MPEG-2 (4CC : MPG2)] video=26 subtitles=0\n"
                          "audio=[MPEG-Layer1/2 (0x0050)] 2ch 44100Hz 96kbps 2s"},
        // Audio alone, MP2 frames from the first packet on: once taken for
        // an MPEG audio file.
        {"mp2-only.mpg", "type=MPEG-PS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                         "audio=[MPEG-Layer1/2 (0x0050)] 2ch 48000Hz 128kbps 2s"},
        {"mpeg2-ac3-sub.vob", "type=MPEG-PS Video duration=2 64x48 fps=25.000 codec=[MPEG-2 (4CC : MPG2)] video=50 subtitles=1\n"
                              "audio=[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s"},
        {"mpeg2-dts.vob", "type=MPEG-PS Video duration=1 64x48 fps=25.000 codec=[MPEG-2 (4CC : MPG2)] video=87 subtitles=0\n"
                          "audio=[DTS (Dolby) (0x2001)] 2ch 48000Hz 384kbps 1s"},
        // 0.6 s: 15 pictures, 28,800 samples.
        {"mpeg2-lpcm.vob", "type=MPEG-PS Video duration=1 64x48 fps=25.000 codec=[MPEG-2 (4CC : MPG2)] video=51 subtitles=0\n"
                           "audio=[PCM big-endian] 1ch 48000Hz 768kbps 1s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.record, Record(TestFiles::Data(std::string("mpegps/") + c.file)));
    }
}

// ---- what the analyser claims ----

TEST(MpegPsSignature, PackHeaderAtTheStart)
{
    const std::string packet = Pes(0xC0, 0, Mp2Frames(3));
    EXPECT_NE(std::string::npos, RunBytes(Pack(0) + packet).find("MPEG-PS Audio"));
    // MPEG-1 pack ('0010'): the chain claims it too.
    std::string mpeg1 = std::string("\0\0\1\xBA\x21\x00\x01\x00\x01\x80\x00\x01", 12) + packet;
    EXPECT_NE(std::string::npos, RunBytes(mpeg1).find("MPEG-PS Audio"));
    // A pack later in the file, or a sequence header first: not a program
    // stream, and not searched for MPEG audio either (MPEG video).
    EXPECT_FALSE(TestFiles::RunFormat<CMpegPs>(ScratchFile("late.mpg", std::string(4, '\x01') + Pack(0) + packet).path).opened);
    const ScratchFile video("video.m2v", std::string("\0\0\1\xB3\x04\x00\x30\x13\xFF\xFF\xE0\x18", 12) + Mp2Frames(6));
    CMediaInfo* raw = nullptr;
    EXPECT_FALSE(TestFiles::Analyse(video.path, raw));
    delete raw;
}

// ---- timestamps at both ends ----

TEST(MpegPsTimestamps, WrapAndHugeFiles)
{
    // Audio from 0.5 s before the 33-bit wrap to 30 s after its start: the
    // last packet's 10 frames (0.24 s) add to its timestamp. Two packets at
    // each end: a timestamp far from every other of its window counts for
    // nothing (see DamagedTimestampsCountForNothing).
    const uint64_t start = (uint64_t(1) << 33) - 45000;
    const uint64_t end = (start + 30 * 90000) & ((uint64_t(1) << 33) - 1);
    const std::string head = Pack(start) + Pes(0xC0, start, Mp2Frames(10)) + Pack(start + 21600) +
                             Pes(0xC0, start + 21600, Mp2Frames(10));
    const std::string tail = Pack(end - 21600) + Pes(0xC0, end - 21600, Mp2Frames(10)) + Pack(end) +
                             Pes(0xC0, end, Mp2Frames(10));
    const std::string audio = "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 30s";
    EXPECT_NE(std::string::npos, RunBytes(head + tail).find(audio));

    // 20 GB between the two ends, never read: the same record, and no more
    // bytes read than for 20 MB between them.
    const TestFiles::SparseRun huge = TestFiles::AnalyseSparse(20000000000ull, head, tail);
    const TestFiles::SparseRun small = TestFiles::AnalyseSparse(20000000ull, head, tail);
    EXPECT_NE(std::string::npos, huge.record.find(audio));
    EXPECT_NE(std::string::npos, small.record.find(audio));
    EXPECT_LE(huge.bytesRead, small.bytesRead * 3 / 2);
    EXPECT_LE(huge.bytesRead, uint64_t(CMpegPs::kHeadWindow + CMpegPs::kTailWindow + FileHead::kProbeLength));

    // A real file at both ends of 20 GB: the streams and headers of the
    // head, the timestamps of the tail (here the same file again).
    const std::string vob = TestFiles::ReadFile(TestFiles::Data("mpegps/mpeg2-ac3-sub.vob"));
    const std::string record = TestFiles::AnalyseSparse(20000000000ull, vob, vob).record;
    EXPECT_EQ(0u, record.find("type=MPEG-PS Video duration=2 64x48 fps=25.000 codec=[MPEG-2 (4CC : MPG2)]")) << record;
    EXPECT_NE(std::string::npos, record.find("audio=[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s")) << record;
}

// A damaged timestamp (any 33-bit value: hours away) in the first, a
// middle or the last packet: the others vouch for each other, it counts
// for nothing, and the 20 packets of 0.24 s last their 4.8 s (5 s).
TEST(MpegPsTimestamps, DamagedTimestampsCountForNothing)
{
    const std::string audio = "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 5s";
    for (int damaged : {-1, 0, 9, 19})
    {
        std::string bytes;
        for (int i = 0; i < 20; ++i)
        {
            const uint64_t pts = i == damaged ? 0x1F0000000ull : 900000 + uint64_t(i) * 21600;
            bytes += Pack(pts) + Pes(0xC0, pts, Mp2Frames(10));
        }
        EXPECT_NE(std::string::npos, RunBytes(bytes).find(audio)) << "packet " << damaged << ": " << RunBytes(bytes);
    }
    // Two packets 20 s apart and nothing else: neither can vouch for the
    // other, both count.
    const std::string apart = Pack(0) + Pes(0xC0, 0, Mp2Frames(10)) + Pack(1800000) + Pes(0xC0, 1800000, Mp2Frames(10));
    EXPECT_NE(std::string::npos, RunBytes(apart).find("48000Hz 64kbps 20s")) << RunBytes(apart);
}

// ---- private stream 1, hostile sizes ----

TEST(MpegPsPackets, SubstreamsAndHostileSizes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* record;  // empty: not analysed
    };
    const std::string ac3 = Pes(0xBD, 0, Ac3Substream(3));
    const Case cases[] = {
        {"AC-3 and two subpicture streams", Pack(0) + ac3 + Pes(0xBD, 0, "\x20" "abc") + Pes(0xBD, 0, "\x21" "abc"),
         "type=MPEG-PS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=2\n"
         "audio=[AC3 (0x2000)] 2ch 48000Hz 64kbps 0s"},
        // 20-bit samples, 96 kHz, 6 channels.
        {"linear PCM", Pack(0) + Pes(0xBD, 0, std::string("\xA0\x01\x00\x04\x00\x55\x80", 7) + std::string(600, '\0')),
         "type=MPEG-PS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[PCM big-endian] 6ch 96000Hz 11520kbps 0s"},
        {"linear PCM of a reserved word length", Pack(0) + Pes(0xBD, 0, std::string("\xA0\x01\x00\x04\x00\xC0\x80", 7)), ""},
        {"linear PCM header cut", Pack(0) + Pes(0xBD, 0, std::string("\xA0\x01\x00", 3)), ""},
        {"unknown substream", Pack(0) + Pes(0xBD, 0, "\x70" "abc"), ""},
        {"PES length past the end", Pack(0) + std::string("\0\0\1\xC0\xFF\xFF\x81\x80\x05", 9) + Pts(0) + Mp2Frames(2),
         "type=MPEG-PS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 0s"},
        {"header data length past the packet", Pack(0) + std::string("\0\0\1\xC0\x00\x04\x81\x80\xFF\x00", 10), ""},
        {"pack stuffing past the end", Pack(0).substr(0, 13) + "\xFF", ""},
        {"system header, padding and an end code around the audio",
         Pack(0) + std::string("\0\0\1\xBB\x00\x02\x80\x01", 8) + std::string("\0\0\1\xBE\x00\x03xyz", 9) + ac3 +
             std::string("\0\0\1\xB9", 4),
         "type=MPEG-PS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[AC3 (0x2000)] 2ch 48000Hz 64kbps 0s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScratchFile file("crafted.vob", c.bytes);
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegPs>(file.path);
        EXPECT_TRUE(run.opened);
        EXPECT_EQ(std::string(c.record).empty() ? false : true, run.analysed);
        if (run.analysed)
        {
            EXPECT_EQ(c.record, run.record);
        }
    }
}

// ---- files cut short and damaged ----

TEST(MpegPsDamage, CutAtEveryLengthAndFlippedBytes)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("mpegps/mpeg1-mp2.mpg"));
    const ScratchFile file("cut.mpg", bytes);
    for (size_t n = bytes.size(); n-- > 0;)
    {
        ASSERT_EQ(0, truncate(file.path.c_str(), static_cast<off_t>(n)));
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegPs>(file.path);
        if (!run.analysed)
            continue;
        // What a cut file shows is the whole file's, or less of it.
        std::istringstream fields(run.record);
        std::string type, kind, duration, size;
        fields >> type >> kind >> duration >> size;
        ASSERT_EQ("type=MPEG-PS", type) << n;
        ASSERT_LE(duration, "duration=2") << n;
        ASSERT_TRUE(size == "64x48" || size == "0x0") << n;
    }
    // Each of the first 3000 bytes inverted in turn: no crash (the
    // sanitizer build), and the file is still a program stream unless its
    // pack's signature was hit.
    const ScratchFile flipped("flipped.mpg", bytes);
    for (size_t i = 0; i < 3000 && i < bytes.size(); ++i)
    {
        std::string copy = bytes;
        copy[i] = static_cast<char>(~copy[i]);
        TestFiles::WriteFile(flipped.path, copy);
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegPs>(flipped.path);
        ASSERT_EQ(i >= 5, run.opened) << i;
        if (run.analysed)
        {
            ASSERT_EQ(0u, run.record.find("type=MPEG-PS")) << i;
        }
    }
}

// ---- the sequence header ----

TEST(MpegVideoSequenceParse, Mpeg1AndMpeg2Headers)
{
    // 720x576, 4:3, 25 fps, 9.8 Mbit/s (24500 units of 400 bit/s).
    const std::string mpeg1 = std::string("\0\0\1\xB3\x2D\x02\x40\x23\x17\xED\x20\x00", 12);
    // MPEG-2 extension: 1920x1080 (no size extension), progressive, bitrate
    // extension 1 (adds 2^18 units), frame rate extension n=1, d=1.
    const std::string extension = std::string("\0\0\1\xB5\x14\x8A\x00\x03\x00\x21", 10);
    const std::string mpeg2 = std::string("\0\0\1\xB3\x78\x04\x38\x34\x17\xED\x20\x00", 12) + extension;
    MpegVideoSequence one;
    ASSERT_TRUE(one.Parse(reinterpret_cast<const unsigned char*>(mpeg1.data()), mpeg1.size()));
    EXPECT_EQ(720u, one.width);
    EXPECT_EQ(576u, one.height);
    EXPECT_EQ(2u, one.aspectCode);
    EXPECT_FALSE(one.mpeg2);
    EXPECT_DOUBLE_EQ(25.0, one.FrameRate());
    EXPECT_EQ(24500u * 400u, one.bitrate);

    MpegVideoSequence two;
    ASSERT_TRUE(two.Parse(reinterpret_cast<const unsigned char*>(mpeg2.data()), mpeg2.size()));
    EXPECT_TRUE(two.mpeg2);
    EXPECT_EQ(1920u, two.width);
    EXPECT_EQ(1080u, two.height);
    EXPECT_DOUBLE_EQ(30000.0 / 1001.0, two.FrameRate());
    EXPECT_EQ((24500ull + (1ull << 18)) * 400u, two.bitrate);

    // Both quantiser matrices: the extension is found behind 128 bytes.
    std::string matrices = mpeg2.substr(0, 12);
    matrices[11] = '\x22';  // load_intra_quantiser_matrix
    matrices += std::string(63, '\x10') + '\x11' + std::string(64, '\x10') + extension;
    MpegVideoSequence loaded;
    ASSERT_TRUE(loaded.Find(reinterpret_cast<const unsigned char*>(matrices.data()), matrices.size()));
    EXPECT_TRUE(loaded.mpeg2);

    // Cut anywhere in the fixed part, a size of 0, a reserved rate code.
    for (size_t n = 0; n < 12; ++n)
        EXPECT_FALSE(MpegVideoSequence().Parse(reinterpret_cast<const unsigned char*>(mpeg1.data()), n)) << n;
    for (const std::string& bad : {std::string("\0\0\1\xB3\x00\x00\x00\x23\x17\xED\x20\x00", 12),
                                   std::string("\0\0\1\xB3\x2D\x02\x40\x29\x17\xED\x20\x00", 12)})
        EXPECT_FALSE(MpegVideoSequence().Parse(reinterpret_cast<const unsigned char*>(bad.data()), bad.size()));
}
