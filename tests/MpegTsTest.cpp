// The MPEG transport stream analyser on files from ffmpeg and on packets
// built by hand, and the H.264 and HEVC parameter sets it reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ByteString.h"
#include "tests/TestFiles.h"
#include "formats/CAnalyser.h"
#include "formats/codecs/H264Sps.h"
#include "formats/codecs/HevcSps.h"
#include "formats/codecs/NalPayload.h"
#include "formats/mpegts/CMpegTs.h"
#include "model/CMediaInfo.h"

namespace
{
using ByteString::Be16;
using TestFiles::ScratchFile;

// ---- packets built by hand ----

// 188-byte packets of one PID carrying bytes, the first with the payload
// unit start flag; the last is filled with adaptation field stuffing.
std::string Packets(uint16_t pid, const std::string& bytes)
{
    std::string out;
    size_t at = 0;
    int counter = 0;
    do
    {
        const size_t count = std::min<size_t>(184, bytes.size() - at);
        std::string packet{'\x47', static_cast<char>((at == 0 ? 0x40 : 0) | (pid >> 8)), static_cast<char>(pid & 0xFF),
                           static_cast<char>((count < 184 ? 0x30 : 0x10) | (counter++ & 0x0F))};
        if (count < 184)
        {
            const size_t stuffing = 183 - count;
            packet += static_cast<char>(stuffing);
            if (stuffing > 0)
                packet += '\0' + std::string(stuffing - 1, '\xFF');
        }
        out += packet + bytes.substr(at, count);
        at += count;
    } while (at < bytes.size());
    return out;
}

// A long-form section (table ID, length, 5 header bytes, body, CRC left 0)
// behind its pointer field.
std::string Section(uint8_t table, const std::string& body)
{
    const uint16_t length = static_cast<uint16_t>(5 + body.size() + 4);
    return std::string(1, '\0') + static_cast<char>(table) + Be16(0xB000 | length) + std::string("\0\1\xC1\0\0", 5) +
           body + std::string(4, '\0');
}

std::string Pat(uint16_t pmtPid)
{
    return Packets(0, Section(0x00, Be16(1) + Be16(0xE000 | pmtPid)));
}

struct Es
{
    uint8_t type;
    uint16_t pid;
    std::string descriptors;
};

std::string Pmt(uint16_t pid, const std::vector<Es>& streams, uint16_t pcrPid = 0x1FFF)
{
    std::string body = Be16(0xE000 | pcrPid) + Be16(0xF000);
    for (const Es& es : streams)
        body += static_cast<char>(es.type) + Be16(0xE000 | es.pid) +
                Be16(static_cast<uint16_t>(0xF000 | es.descriptors.size())) + es.descriptors;
    return Packets(pid, Section(0x02, body));
}

std::string Pts(uint64_t pts)
{
    return std::string{static_cast<char>(0x21 | ((pts >> 29) & 0x0E)), static_cast<char>(pts >> 22),
                       static_cast<char>((pts >> 14) | 0x01), static_cast<char>(pts >> 7),
                       static_cast<char>((pts << 1) | 0x01)};
}

std::string Pes(uint16_t pid, unsigned char id, uint64_t pts, const std::string& payload)
{
    const std::string header = std::string("\x81\x80\x05", 3) + Pts(pts);
    const size_t length = header.size() + payload.size();
    return Packets(pid, std::string("\0\0\1", 3) + static_cast<char>(id) +
                            Be16(length > 0xFFFF ? 0 : static_cast<uint16_t>(length)) + header + payload);
}

// MPEG-1 Layer II, 48000 Hz, 64 kbit/s, mono: 192 bytes, 24 ms.
std::string Mp2Frames(int count)
{
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += std::string("\xFF\xFD\x44\xC0", 4) + std::string(188, '\0');
    return frames;
}

// A baseline H.264 SPS without VUI: 64x48 (4 by 3 macroblocks).
const std::string kBaselineSps("\0\0\1\x67\x42\x00\x1E\xDA\x11\xE4", 10);

std::string RunBytes(const std::string& bytes, bool* analysed = nullptr)
{
    const ScratchFile file("crafted.ts", bytes);
    const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegTs>(file.path);
    if (analysed != nullptr)
        *analysed = run.analysed;
    return run.record;
}


// The first NAL unit of a fixture behind 00 00 01 and the given header
// byte, up to the next start code.
std::string FirstNal(const std::string& file, char type)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("mpegts/" + file));
    const size_t start = bytes.find(std::string("\0\0\1", 3) + type) + 3;
    return bytes.substr(start, bytes.find(std::string("\0\0\1", 3), start) - start);
}

// The whole set parses to these values; cut at every length it parses to
// the same picture size or not at all (and never reads past the bytes: the
// sanitizer build), its frame rate whole or unknown.
template <class Sps>
void ExpectParameterSet(const std::string& set, uint32_t width, uint32_t height, double frameRate)
{
    for (size_t n = set.size() + 1; n-- > 0;)
    {
        Sps part;
        const bool parsed = part.Parse(reinterpret_cast<const unsigned char*>(set.data()), n);
        if (n == set.size())
        {
            ASSERT_TRUE(parsed);
            EXPECT_DOUBLE_EQ(frameRate, part.FrameRate());
        }
        if (!parsed)
            continue;
        EXPECT_EQ(width, part.width) << n;
        EXPECT_EQ(height, part.height) << n;
        EXPECT_TRUE(part.FrameRate() == 0.0 || part.FrameRate() == frameRate) << n;
    }
}
}

// ---- files from ffmpeg (tests/data/make-mpegts.sh) ----

// Checked against ffprobe and mediainfo. The video bitrate is the file's
// rate less the audio's: in files this small most of it is packet
// overhead, which the tools leave out of their video rates.
TEST(MpegTsFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        {"h264-aac.ts", "type=MPEG-TS Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=74 subtitles=0\n"
                        "audio=[AAC LC (0x00FF)] 1ch 44100Hz 34kbps 2s"},
        // Coded as 96x80, cropped to 68 lines.
        {"h264-cropped-mp2.ts", "type=MPEG-TS Video duration=1 96x68 fps=30.000 codec=[H.264/AVC (4CC : avc1)] video=92 subtitles=0\n"
                                "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 1s"},
        // 192-byte packets.
        {"hevc-ac3.m2ts", "type=MPEG-TS Video duration=2 64x48 fps=12.500 codec=[H.265/HEVC (4CC : hvc1)] video=75 subtitles=0\n"
                          "audio=[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s"},
        {"mpeg2-mp2-dvbsub.ts", "type=MPEG-TS Video duration=2 64x48 fps=25.000 codec=[MPEG-2 (4CC : MPG2)] video=78 subtitles=1\n"
                                "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 2s"},
        // MPEG-1 video in a stream of type 0x02; MP3 at 22050 Hz (0x04).
        {"mpeg1-mp3.ts", "type=MPEG-TS Video duration=2 64x48 fps=25.000 codec=[MPEG-1 (4CC : MPG1)] video=77 subtitles=0\n"
                         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 22050Hz 32kbps 2s"},
        {"h264-ac3-eac3-private.ts", "type=MPEG-TS Video duration=2 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video=81 subtitles=0\n"
                                     "audio=[AC3 (0x2000)] 1ch 48000Hz 64kbps 2s\n"
                                     "audio=[E-AC-3] 2ch 48000Hz 96kbps 2s"},
        {"eac3.ts", "type=MPEG-TS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                    "audio=[E-AC-3] 2ch 48000Hz 64kbps 2s"},
        // DTS (0x82) beside MPEG-2 video at 24000/1001 fps.
        {"mpeg2-dts.ts", "type=MPEG-TS Video duration=1 64x48 fps=23.976 codec=[MPEG-2 (4CC : MPG2)] video=86 subtitles=0\n"
                         "audio=[DTS (Dolby) (0x2001)] 2ch 48000Hz 384kbps 1s"},
        // No rate in LATM: the frames' average (ffprobe states none).
        {"aac-latm.ts", "type=MPEG-TS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                        "audio=[AAC LC (0x00FF)] 2ch 48000Hz 49kbps 2s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CMediaInfo* raw = nullptr;
        EXPECT_TRUE(TestFiles::Analyse(TestFiles::Data(std::string("mpegts/") + c.file), raw));
        const std::unique_ptr<CMediaInfo> info(raw);
        EXPECT_EQ(c.record, TestFiles::Summary(*info));
    }
}

// ---- what the analyser claims ----

TEST(MpegTsSignature, SyncBytesInARow)
{
    const std::string ts = Pat(0x100) + Pmt(0x100, {{0x03, 0x101, ""}}) + Pes(0x101, 0xC0, 0, Mp2Frames(4));
    std::string m2ts;
    for (size_t at = 0; at < ts.size(); at += 188)
        m2ts += std::string("\x00\x01\x02\x03", 4) + ts.substr(at, 188);
    std::string broken = ts;
    broken[188 * 2] = 'G' + 1;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool claimed;
    };
    const Case cases[] = {
        {"188-byte packets", ts, true},
        {"192-byte packets", m2ts, true},
        {"behind 100 bytes of something else", std::string(100, '\x01') + ts, true},
        {"a sync byte missing in the first five", broken, false},
        {"two packets", ts.substr(0, 376), false},
        {"a sync byte every 100 bytes", std::string(1, '\x47') + std::string(99, '\0') + '\x47' + std::string(99, '\0') +
                                            '\x47' + std::string(99, '\0') + '\x47' + std::string(99, '\0') + '\x47' +
                                            std::string(99, '\0') + '\x47',
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScratchFile file("probe.ts", c.bytes);
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegTs>(file.path);
        EXPECT_EQ(c.claimed, run.opened);
        if (c.claimed)
        {
            EXPECT_EQ("type=MPEG-TS Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                      "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 0s",
                      run.record);
        }
    }
    // Packets whose payload holds MPEG audio frames are never taken for an
    // MPEG audio file, even without tables.
    const ScratchFile bare("bare.ts", Pes(0x101, 0xC0, 0, Mp2Frames(20)));
    CMediaInfo* raw = nullptr;
    EXPECT_FALSE(TestFiles::Analyse(bare.path, raw));
    delete raw;
}

// ---- the program map ----

TEST(MpegTsTables, StreamTypesAndDescriptors)
{
    // A map spread over two packets: H.264 without timing information (its
    // rate from the timestamps, 3600 ticks apart), PGS, DVB subtitles,
    // AC-3 told by a registration descriptor, types not reported, and a
    // private stream without a known descriptor.
    const std::string ac3Frames = std::string("\x0B\x77\x00\x00\x08\x40\x40", 7) + std::string(249, '\0');
    std::vector<Es> streams = {
        {0x1B, 0x101, ""},
        {0x90, 0x102, ""},
        {0x06, 0x103, std::string("\x59\x08" "fre\x10\0\1\0\1", 10)},
        {0x06, 0x104, std::string("\x05\x04" "AC-3", 6)},
        {0x06, 0x105, std::string("\x0A\x04" "fre\0", 6)},
        {0x05, 0x106, ""},
    };
    for (uint16_t pid = 0x200; pid < 0x220; ++pid)
        streams.push_back({0x99, pid, std::string(4, '\x80')});
    std::string ts = Pat(0x100) + Pmt(0x100, streams);
    for (int i = 0; i < 10; ++i)
        ts += Pes(0x101, 0xE0, 90000 + i * 3600, i == 0 ? kBaselineSps : std::string("\0\0\1\x09\xF0", 5));
    ts += Pes(0x104, 0xBD, 90000, ac3Frames + ac3Frames);
    bool analysed = false;
    const std::string record = RunBytes(ts, &analysed);
    EXPECT_TRUE(analysed);
    EXPECT_EQ(0u, record.find("type=MPEG-TS Video duration=1 64x48 fps=25.000 codec=[H.264/AVC (4CC : avc1)] video="))
        << record;
    EXPECT_NE(std::string::npos, record.find(" subtitles=2\naudio=[AC3 (0x2000)] 2ch 48000Hz 64kbps 0s")) << record;
}

TEST(MpegTsTables, HostileSections)
{
    const std::string audio = Pes(0x101, 0xC0, 0, Mp2Frames(4));
    const std::string good = "audio=[MPEG-Layer1/2 (0x0050)]";
    // A section length past 1021 bytes, a stream entry running past the
    // section: no streams, so nothing reported. A descriptor longer than
    // its entry is passed over, the stream kept.
    // Where the pointer field of a packet with adaptation stuffing lies.
    auto sectionAt = [](const std::string& packet) { return 5 + static_cast<unsigned char>(packet[4]); };
    std::string tooLong = Pmt(0x100, {{0x03, 0x101, ""}});
    tooLong[sectionAt(tooLong) + 2] = '\xBF';
    tooLong[sectionAt(tooLong) + 3] = '\xFF';
    std::string pastSection = Pmt(0x100, {{0x03, 0x101, ""}});
    pastSection.replace(pastSection.find(std::string("\x03\xE1\x01\xF0\x00", 5)), 5, std::string("\x03\xE1\x01\xF0\x40", 5));
    for (const std::string& pmt : {tooLong, pastSection})
    {
        bool analysed = true;
        RunBytes(Pat(0x100) + pmt + audio, &analysed);
        EXPECT_FALSE(analysed);
    }
    const std::string longDescriptor = Pmt(0x100, {{0x03, 0x101, "\x0A\x10"}});
    EXPECT_NE(std::string::npos, RunBytes(Pat(0x100) + longDescriptor + audio).find(good));
    // An adaptation field longer than a packet, a pointer field past the
    // payload: those packets are passed over.
    std::string badField = Pat(0x100);
    badField[3] = '\x30';
    badField[4] = '\xC8';
    std::string badPointer = Pat(0x100);
    badPointer[sectionAt(badPointer)] = '\xB8';
    for (const std::string& pat : {badField, badPointer})
    {
        bool analysed = true;
        RunBytes(pat + Pmt(0x100, {{0x03, 0x101, ""}}) + audio, &analysed);
        EXPECT_FALSE(analysed);
    }
    // 80 programs, each with its own map of 1 stream: the first 64 maps
    // are followed.
    std::string programs;
    for (uint16_t p = 0; p < 80; ++p)
        programs += Be16(static_cast<uint16_t>(p + 1)) + Be16(static_cast<uint16_t>(0xE000 | (0x200 + p)));
    std::string many = Packets(0, Section(0x00, programs));
    for (uint16_t p = 0; p < 80; ++p)
        many += Pmt(static_cast<uint16_t>(0x200 + p), {{0x03, static_cast<uint16_t>(0x400 + p), ""}});
    for (uint16_t p = 0; p < 80; ++p)
        many += Pes(static_cast<uint16_t>(0x400 + p), 0xC0, 0, Mp2Frames(2));
    bool analysed = false;
    const std::string record = RunBytes(many, &analysed);
    EXPECT_TRUE(analysed);
    size_t tracks = 0;
    for (size_t at = record.find("audio="); at != std::string::npos; at = record.find("audio=", at + 1))
        ++tracks;
    EXPECT_EQ(64u, tracks);
}

// ---- timestamps at both ends ----

TEST(MpegTsTimestamps, WrapAndHugeFiles)
{
    // Audio from 0.5 s before the 33-bit wrap to 30 s after its start; the
    // last packet's 10 frames (0.24 s) add to its timestamp.
    const uint64_t start = (uint64_t(1) << 33) - 45000;
    const uint64_t end = (start + 30 * 90000) & ((uint64_t(1) << 33) - 1);
    const std::string head = Pat(0x100) + Pmt(0x100, {{0x03, 0x101, ""}}) + Pes(0x101, 0xC0, start, Mp2Frames(10));
    const std::string tail = Pes(0x101, 0xC0, end, Mp2Frames(10));
    const std::string audio = "audio=[MPEG-Layer1/2 (0x0050)] 1ch 48000Hz 64kbps 30s";
    EXPECT_NE(std::string::npos, RunBytes(head + tail).find(audio));

    // 20 GB between the two ends (not a whole number of packets), never
    // read: the same record, and no more read than with 20 MB between.
    const TestFiles::SparseRun huge = TestFiles::AnalyseSparse(20000000001ull, head, tail);
    const TestFiles::SparseRun small = TestFiles::AnalyseSparse(20000001ull, head, tail);
    EXPECT_NE(std::string::npos, huge.record.find(audio));
    EXPECT_NE(std::string::npos, small.record.find(audio));
    EXPECT_LE(huge.bytesRead, small.bytesRead * 3 / 2);
    EXPECT_LE(huge.bytesRead, uint64_t(CMpegTs::kHeadWindow + CMpegTs::kTailWindow + FileHead::kProbeLength));

    // A 192-byte file at both ends of 20 GB.
    const std::string m2ts = TestFiles::ReadFile(TestFiles::Data("mpegts/hevc-ac3.m2ts"));
    const std::string record =
        TestFiles::AnalyseSparse(20000000000ull - 20000000000ull % 192 + m2ts.size(), m2ts, m2ts).record;
    EXPECT_EQ(0u, record.find("type=MPEG-TS Video duration=2 64x48 fps=12.500 codec=[H.265/HEVC (4CC : hvc1)]"))
        << record;
    EXPECT_NE(std::string::npos, record.find("audio=[AC3 (0x2000)] 2ch 48000Hz 96kbps 2s")) << record;
}

TEST(MpegTsTimestamps, FarApartPicturesGiveNoFrameRate)
{
    // Two pictures 20 s apart (0.05 fps), no timing in the SPS: the rate is
    // unknown rather than stretching the duration by a 20-second frame.
    const std::string ts = Pat(0x100) + Pmt(0x100, {{0x1B, 0x101, ""}}) + Pes(0x101, 0xE0, 0, kBaselineSps) +
                           Pes(0x101, 0xE0, 20 * 90000, std::string("\0\0\1\x09\xF0", 5));
    EXPECT_EQ(0u, RunBytes(ts).find("type=MPEG-TS Video duration=20 64x48 fps=0.000 codec=[H.264/AVC (4CC : avc1)]"))
        << RunBytes(ts);
}

// ---- files cut short and damaged ----

TEST(MpegTsDamage, CutAtEveryLengthAndFlippedBytes)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("mpegts/h264-aac.ts"));
    const ScratchFile file("cut.ts", bytes);
    for (size_t n = bytes.size(); n-- > 0;)
    {
        ASSERT_EQ(0, truncate(file.path.c_str(), static_cast<off_t>(n)));
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegTs>(file.path);
        // Three whole packets at least.
        ASSERT_EQ(n >= 188 * 3, run.opened) << n;
        if (!run.analysed)
            continue;
        std::istringstream fields(run.record);
        std::string type, kind, duration, size;
        fields >> type >> kind >> duration >> size;
        ASSERT_EQ("type=MPEG-TS", type) << n;
        ASSERT_LE(duration, "duration=2") << n;
        ASSERT_TRUE(size == "64x48" || size == "0x0") << n;
    }
    // Each byte of the first 20 packets inverted in turn.
    const ScratchFile flipped("flipped.ts", bytes);
    for (size_t i = 0; i < 188 * 20 && i < bytes.size(); ++i)
    {
        std::string copy = bytes;
        copy[i] = static_cast<char>(~copy[i]);
        TestFiles::WriteFile(flipped.path, copy);
        const TestFiles::FormatRun run = TestFiles::RunFormat<CMpegTs>(flipped.path);
        if (run.analysed)
        {
            ASSERT_EQ(0u, run.record.find("type=MPEG-TS")) << i;
        }
    }
}

// ---- parameter sets ----

TEST(VideoParameterSets, H264AndHevc)
{
    // Crafted: baseline, no VUI.
    ExpectParameterSet<H264Sps>(kBaselineSps.substr(3), 64, 48, 0.0);
    // x264's High profile SPS of a 96x68 picture: 6x5 macroblocks, 12
    // lines cropped, 30 fps in its VUI.
    ExpectParameterSet<H264Sps>(FirstNal("h264-cropped-mp2.ts", '\x67'), 96, 68, 30.0);
    ExpectParameterSet<HevcSps>(FirstNal("hevc-ac3.m2ts", '\x42'), 64, 48, 12.5);

    // A width of 2^20 macroblocks: no picture. The fields as bits: IDs,
    // frame number and order counts of 0, one reference frame, then the
    // width in macroblocks less one as an Exp-Golomb code of 20 zeros.
    const std::string bits = "1" "1" "1" "1" "010" "0" + std::string(20, '0') + "1" + std::string(20, '0') + "1" "1" "1" "0" "0";
    std::string huge("\x67\x42\x00\x1E", 4);
    for (size_t at = 0; at < bits.size(); at += 8)
        huge += static_cast<char>(std::stoi((bits.substr(at, 8) + "00000000").substr(0, 8), nullptr, 2));
    EXPECT_FALSE(H264Sps().Parse(reinterpret_cast<const unsigned char*>(huge.data()), huge.size()));
}

TEST(VideoParameterSets, EmulationPreventionBytes)
{
    const std::string stored("\x00\x00\x03\x01\x00\x00\x03\x00\x03\x00\x00\x03", 12);
    const NalPayload payload(reinterpret_cast<const unsigned char*>(stored.data()), stored.size());
    EXPECT_EQ(std::string("\x00\x00\x01\x00\x00\x00\x03\x00\x00", 9),
              std::string(reinterpret_cast<const char*>(payload.Data()), payload.Size()));
}
