/*
 * Exercises COgm, which scans Ogg and OGM files into a CMediaInfo record, and OggPacketCounter,
 * which counts packet bytes from pages. Handmade inputs are strings of pages from OggPages::Page,
 * written to a file under TempDir(), opened again, offered to COgm::Claim with the head of the
 * file and then scanned by COgm::Analyse. The record is flattened to text by Summary, so one
 * string comparison covers type, duration, tracks and video bytes together. Recorded files take
 * the route through TestFiles::Analyse or the whole program instead. Where a byte count needs an
 * independent reference, libogg's own stream layer supplies it.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <wx/string.h>

#include "tests/OggPages.h"
#include "tests/TestFiles.h"
#include "formats/ogg/COgm.h"
#include "formats/ogg/OggPacketCounter.h"
#include "model/CMediaInfo.h"

namespace
{
using OggPages::kContinued;
using OggPages::kFirst;
using OggPages::kLast;
using OggPages::Page;
using OggPages::PutLe;
using OggPages::VorbisId;

// OGM stream header: packet type 1 and the 56-byte structure. For audio,
// sizeOrChannels is the channel count and heightOrBytes the bytes per second.
std::string OgmHeader(const char* type, const char* subtype, int64_t timeUnit, int64_t samplesPerUnit,
                      uint32_t widthOrChannels, uint32_t heightOrBytes, size_t length = 57)
{
    // The pieces add up to 57 bytes: 1 for the packet type, then 8 + 4 + 4 + 8 + 8 + 12 + 4 + 4 +
    // 4 = 56 for the structure. Moving or resizing one piece shifts those after it.
    std::string p(1, '\x01');
    std::string streamType(type);
    // The stream type has a fixed width of 8 bytes: "video" is padded with three zero bytes, and a
    // longer name would be cut.
    streamType.resize(8, '\0');
    p += streamType;
    // Copies exactly four bytes and does not stop at a zero byte, so callers must pass at least
    // four characters. That is why short subtypes are spelled out, as in "-1\0\0" or "\0\0\0\0".
    p.append(subtype, 4);
    // The size written here stays 56 whatever length is asked for, because the packet type byte in
    // front is not part of the structure.
    PutLe(p, 56, 4);
    PutLe(p, static_cast<uint64_t>(timeUnit), 8);
    PutLe(p, static_cast<uint64_t>(samplesPerUnit), 8);
    PutLe(p, 0, 4 + 4 + 2 + 2);
    PutLe(p, widthOrChannels, 4);
    PutLe(p, heightOrBytes, 4);
    PutLe(p, 0, 4);
    // With the default of 57 this changes nothing. A length of 56 drops the last byte of the
    // structure, and 200 adds zero bytes after it; the text stream cases use both.
    p.resize(length, '\0');
    return p;
}

std::string Video25(const char* fourcc = "XVID", uint32_t width = 720, uint32_t height = 576)
{
    // The time unit counts steps of 100 ns, so 400000 with one sample per unit gives 10000000 /
    // 400000 = 25 frames per second. A granule position of 250 therefore stands for 10 s.
    return OgmHeader("video", fourcc, 400000, 1, width, height);
}

std::string Ac3Audio()
{
    // One time unit is a full second (10000000 steps of 100 ns) holding 48000 samples, hence 48000
    // Hz. The 48000 bytes per second at the end give 48000 * 8 / 1000 = 384 kbps for the 6
    // channels.
    return OgmHeader("audio", "2000", 10000000, 48000, 6, 48000);
}

// The record as TestFiles::Summary gives it, and the bytes of the video
// stream's packets when it has any: the count the video bitrate comes from.
std::string Summary(const CMediaInfo& info)
{
    std::string text = TestFiles::Summary(info);
    // The line is left out at zero, so expected texts for files without video bytes end with the
    // tracks or the first line.
    if (info.GetVideoBytes() != 0)
        text += "\nvideoBytes=" + std::to_string(info.GetVideoBytes());
    return text;
}

// Outcome of one scan. opened is the answer of Claim and analysed that of Analyse; analysed stays
// false when Claim refuses the file, since Analyse is not called then. The summary is taken in
// either case, so a failed scan still shows what it had gathered.
struct ScanResult
{
    bool opened;
    bool analysed;
    std::string summary;
};

ScanResult ScanFile(const std::string& path)
{
    CMediaInfo info;
    // Both flags start as false because the refused path below leaves analysed untouched.
    ScanResult result{false, false, ""};
    {
        // The inner block ends the scanner before the opened file, in reverse order of
        // declaration, and both before the record is read. The record is declared outside because
        // the scanner works through a pointer to it and the summary needs it afterwards.
        TestFiles::OpenedFile opened(path);
        COgm ogm(&info);
        result.opened = ogm.Claim(opened.Head());
        if (result.opened)
            result.analysed = ogm.Analyse(nullptr);
    }
    result.summary = Summary(info);
    return result;
}

ScanResult Scan(const std::string& bytes)
{
    // The name is the same for each call, so a scan has to finish and remove its file before the
    // next one writes. ScanFile has closed its block by the time the file is removed.
    const std::string path = TestFiles::TempDir() + "/scan.ogg";
    TestFiles::WriteFile(path, bytes);
    const ScanResult result = ScanFile(path);
    std::remove(path.c_str());
    return result;
}

// The bytes of the first OGM video stream as libogg's stream layer hands
// out its packets: the reference for the analyser's count.
uint64_t LibOggVideoBytes(const std::string& bytes)
{
    // The whole file goes into the sync buffer in one piece, so the page loop below runs to the
    // end without asking for more data.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state stream;
    bool found = false;
    uint64_t total = 0;
    ogg_page page;
    // Stops at the first result other than 1. libogg answers 0 when no full page is left and -1
    // when it had to skip bytes, so this reference count suits undamaged files only.
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        // Until a video stream is found, each beginning-of-stream page is tried in a stream state
        // of its own. Once found is set, first pages of other streams fall through to the serial
        // comparison and are passed over, so a second video stream adds nothing.
        if (!found && ogg_page_bos(&page))
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            // Peeking leaves the packet in the stream, so the loop further down takes it out again
            // and its 57 or more bytes are part of the total. The length is tested first so that
            // the comparison at offset 1 stays inside the packet.
            if (ogg_stream_packetpeek(&stream, &packet) == 1 && packet.bytes >= 57 &&
                std::memcmp(packet.packet + 1, "video", 5) == 0)
                found = true;
            else
            {
                // A rejected stream state is released at once because the same variable is
                // initialised again for the next candidate.
                ogg_stream_clear(&stream);
                continue;
            }
        }
        else if (found && ogg_page_serialno(&page) == stream.serialno)
            ogg_stream_pagein(&stream, &page);
        else
            continue;
        ogg_packet packet;
        int got;
        // One page can complete several packets or none, so the stream is drained after each page.
        // A result of -1 reports a gap in the data: it carries no packet and is not added, but the
        // loop goes on, because packets may follow it. Only 0 ends it.
        while ((got = ogg_stream_packetout(&stream, &packet)) != 0)
            if (got == 1)
                total += static_cast<uint64_t>(packet.bytes);
    }
    // found also tells whether the stream state is still initialised; without a video stream each
    // candidate was cleared in the loop already.
    if (found)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return total;
}
}

// Files from real encoders and muxers (tests/data/make-ogg.sh). The video
// byte count is checked against libogg's own packet split.
TEST(Ogm, RealFiles)
{
    // A case with a summary is compared as text and is done. A null summary marks an OGM movie,
    // which goes on to the libogg byte count and to the video values that both movies share.
    const struct
    {
        const char* file;
        const char* summary;
    } cases[] = {
        {"oggenc-mono-22050.ogg", "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 22050Hz 24kbps 3s"},
        // 2.6 s rounds to 3.
        {"oggenc-stereo-44100.ogg",
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 2ch 44100Hz 128kbps 3s"},
        {"ffmpeg-5.1-48000.ogg", "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 6ch 48000Hz 120kbps 2s"},
        {"ffmpeg-mono-8000.ogg", "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 8000Hz 16kbps 4s"},
        {"ogm-video-mp3-ac3-text.ogm", nullptr},
        // The page of the Vorbis comment header carries granule position -1.
        {"ogm-video-vorbis.ogm", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = TestFiles::Data(std::string("ogg/") + c.file);
        const std::string bytes = TestFiles::ReadFile(path);
        ASSERT_FALSE(bytes.empty());
        CMediaInfo* info = nullptr;
        const bool ok = TestFiles::Analyse(path, info);
        // Takes ownership before the result is asserted, so a record handed out by a failed
        // analysis is freed too when the test returns early.
        std::unique_ptr<CMediaInfo> owned(info);
        ASSERT_TRUE(ok);
        if (c.summary != nullptr)
        {
            EXPECT_EQ(c.summary, Summary(*info));
            continue;
        }
        const uint64_t bytesOfVideo = LibOggVideoBytes(bytes);
        // Guards the comparison that follows: two counts of zero would agree as well, and prove
        // nothing.
        ASSERT_GT(bytesOfVideo, 1000u);
        EXPECT_EQ(bytesOfVideo, info->GetVideoBytes());
        EXPECT_STREQ("OGG Movie", info->GetType());
        EXPECT_EQ(2u, info->GetDuration());
        EXPECT_EQ(64u, info->GetWidth());
        EXPECT_EQ(48u, info->GetHeight());
        EXPECT_FLOAT_EQ(25.0f, info->GetFrameRate());
        EXPECT_STREQ("XviD (4CC : XVID)", info->GetVideoCodec());
        // bytes × 8 / 2000 + 0.5, truncated.
        EXPECT_EQ(static_cast<uint32_t>(bytesOfVideo * 8 / 2000.0 + 0.5), info->GetVideoBitrate());
    }

    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm"), info));
    std::unique_ptr<CMediaInfo> owned(info);
    EXPECT_EQ(1u, info->GetSubtitleCount());
    ASSERT_EQ(2u, info->GetAudioTrackCount());
    EXPECT_STREQ("MPEG-Layer3 (MP3) (0x0055)", info->GetAudioCodec(0));
    EXPECT_EQ(44100u, info->GetAudioSampleRate(0));
    EXPECT_EQ(128u, info->GetAudioBitrate(0));
    EXPECT_EQ(2u, info->GetAudioDuration(0));
    EXPECT_STREQ("AC3 (0x2000)", info->GetAudioCodec(1));
    EXPECT_EQ(2u, info->GetAudioChannels(1));
    EXPECT_EQ(48000u, info->GetAudioSampleRate(1));
    EXPECT_EQ(96u, info->GetAudioBitrate(1));
    EXPECT_EQ(2u, info->GetAudioDuration(1));

    CMediaInfo* vorbis = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(TestFiles::Data("ogg/ogm-video-vorbis.ogm"), vorbis));
    std::unique_ptr<CMediaInfo> ownedVorbis(vorbis);
    ASSERT_EQ(1u, vorbis->GetAudioTrackCount());
    EXPECT_STREQ("Ogg Vorbis", vorbis->GetAudioCodec(0));
    EXPECT_EQ(44100u, vorbis->GetAudioSampleRate(0));
    EXPECT_EQ(2u, vorbis->GetAudioDuration(0));  // not decades
    EXPECT_EQ(0u, vorbis->GetSubtitleCount());
}

// The program's text report of an OGM movie, byte for byte.
TEST(Ogm, TextReportOfAnOgmMovie)
{
    const std::string path = TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm");
    const TestFiles::Run run = TestFiles::RunProgram({path});
    EXPECT_EQ(0, run.status);
    // Some string literals are split after \xC3\xA9 because the letter e that follows is a
    // hexadecimal digit and would be read as part of the escape. The derived figures can be
    // checked by hand: 64 / 48 = 1.33, and 63 kbits/s spread over 64 * 48 * 25 pixels per second
    // is 63000 / 76800 = 0.820 bits per pixel.
    EXPECT_EQ("Fichier : " + path +
                  "\r\nType : OGG Movie\r\n\r\n"
                  "Video : \r\n"
                  "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
                  "\tR\xC3\xA9solution : 64x48 (1.33:1)\r\n"
                  "\tFramerate : 25.000 fps\r\n"
                  "\tCodec vid\xC3\xA9o : XviD (4CC : XVID)\r\n"
                  "\tBitrate : 63 kbits/s\r\n"
                  "\tQualit\xC3\xA9 : 0.820 bits/px\r\n\r\n"
                  "Audio : \r\n"
                  "- Piste 1 : \r\n"
                  "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
                  "\tNombre de canaux : 2\r\n"
                  "\tFr\xC3\xA9quence : 44100 Hz\r\n"
                  "\tCodec audio : MPEG-Layer3 (MP3) (0x0055)\r\n"
                  "\tBitrate : 128 kbits/s\r\n"
                  "- Piste 2 : \r\n"
                  "\tDur\xC3\xA9" "e : 0 h 0 min 2 s\r\n"
                  "\tNombre de canaux : 2\r\n"
                  "\tFr\xC3\xA9quence : 48000 Hz\r\n"
                  "\tCodec audio : AC3 (0x2000)\r\n"
                  "\tBitrate : 96 kbits/s\r\n\r\n"
                  "Nombre de pistes sous-titres : 1\n\n-----\n\n",
              run.out);
}

// Video XVID at 25 fps, 720x576; AC3 audio; Vorbis audio, all 60 s long.
TEST(Ogm, XvidMovieWithAc3AndVorbisOfOneMinute)
{
    // First pages of the three streams come before any data page, as Ogg requires of multiplexed
    // streams. Serial 10 is the video, 20 the AC3 track and 30 the Vorbis track.
    std::string file = Page(10, 0, kFirst, 0, {Video25()});
    file += Page(20, 0, kFirst, 0, {Ac3Audio()});
    file += Page(30, 0, kFirst, 0, {VorbisId(2, 44100, 128000)});
    // 1499 packets of 5000 bytes and one of 4943 after the 57-byte header:
    // 7500000 bytes in all, one packet per page, granule = frame number.
    for (uint32_t frame = 1; frame <= 1500; ++frame)
    {
        file += Page(10, frame, frame == 1500 ? kLast : 0, frame, {std::string(frame == 1500 ? 4943 : 5000, 'v')});
        // 100 frames at 25 fps last 4 s, so both audio streams advance by 4 s here: 192000 / 48000
        // and 176400 / 44100. That happens 15 times in 1500 frames, and frame / 100 serves as the
        // page number, running from 1 to 15 after the header page 0.
        if (frame % 100 == 0)
        {
            file += Page(20, frame / 100, 0, 192000 * (frame / 100), {std::string(300, 'a')});
            file += Page(30, frame / 100, 0, 176400 * (frame / 100), {std::string(300, 'o')});
        }
    }
    // 2880000 / 48000 and 2646000 / 44100: 60 s.
    EXPECT_EQ(192000 * 15, 2880000);
    EXPECT_EQ(176400 * 15, 2646000);
    const ScanResult result = Scan(file);
    ASSERT_TRUE(result.opened);
    EXPECT_TRUE(result.analysed);
    // The video bitrate follows from the byte count: 7500000 * 8 bits over 60 s are 1000000 bits
    // per second, shown as 1000. The audio bitrates come from the headers, not from the 300-byte
    // packets.
    EXPECT_EQ("type=OGG Movie duration=60 720x576 fps=25.000 codec=[XviD (4CC : XVID)] video=1000 subtitles=0\n"
              "audio=[AC3 (0x2000)] 6ch 48000Hz 384kbps 60s\n"
              "audio=[Ogg Vorbis] 2ch 44100Hz 128kbps 60s\n"
              "videoBytes=7500000",
              result.summary);
}

// Stream headers that no encoder writes, and how each one lands in the record.
TEST(Ogm, StreamHeaders)
{
    // The videoBytes figures include the header packet: 57 + 4 = 61 for the first case, 57 + 1 =
    // 58 for a one-byte frame. With the unknown FourCC, 1250 bytes over 250 / 25 = 10 s make 1000
    // bits per second, hence video=1. A time unit of 3 gives 10000000 / 3, shown as 3333333 Hz.
    // Had the second video stream been used, its position 9000 at 100 fps would have shown as 90 s
    // instead of 2.
    const struct
    {
        const char* what;
        std::string file;
        const char* summary;
    } cases[] = {
        {"video without a time unit: no frame rate, still a video stream of at least 1 s",
         Page(1, 0, kFirst, 0, {OgmHeader("video", "DX50", 0, 1, 320, 240)}) + Page(1, 1, 0, 500, {"xxxx"}),
         "type=OGG Movie duration=1 320x240 fps=0.000 codec=[DivX 5.0 (4CC : DX50)] video=0 subtitles=0\n"
         "videoBytes=61"},
        {"audio with a negative byte rate and time unit: no rate, the average bitrate",
         Page(1, 0, kFirst, 0, {OgmHeader("audio", "2000", -1, 48000, 2, 0xFFFFE000u)}) +
             Page(1, 1, 0, 48000, {std::string(1000, 'x')}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[AC3 (0x2000)] 2ch 0Hz 0kbps 0s"},
        {"audio without a time unit: sample rate 0, duration stays 0",
         Page(2, 0, kFirst, 0, {OgmHeader("audio", "0055", 0, 44100, 2, 16000)}) + Page(2, 1, 0, 441000, {"a"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 0Hz 128kbps 0s"},
        {"subtype -1: the name of tag 0xFFFF, the whole tag in the suffix",
         Page(3, 0, kFirst, 0, {OgmHeader("audio", "-1\0\0", 10000000, 8000, 1, 1000)}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[D\xE9veloppement (0xFFFFFFFF)] 1ch 8000Hz 8kbps 0s"},
        {"subtype that is not hexadecimal: tag 0",
         Page(3, 0, kFirst, 0, {OgmHeader("audio", "zz12", 10000000, 8000, 1, 1000)}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Inconnu (0x0000)] 1ch 8000Hz 8kbps 0s"},
        {"tag that no row knows; sample rate rounded in extended precision",
         Page(3, 0, kFirst, 0, {OgmHeader("audio", "1234", 3, 1, 1, 1000)}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Inconnu (0x1234)] 1ch 3333333Hz 8kbps 0s"},
        {"FourCC in another letter case is found and shown as written",
         Page(4, 0, kFirst, 0, {Video25("xvid", 16, 16)}) + Page(4, 1, 0, 250, {"x"}),
         "type=OGG Movie duration=10 16x16 fps=25.000 codec=[XviD (4CC : xvid)] video=0 subtitles=0\nvideoBytes=58"},
        {"FourCC that no row knows",
         Page(4, 0, kFirst, 0, {Video25("ABCD", 16, 16)}) + Page(4, 1, 0, 250, {std::string(1250 - 57, 'x')}),
         "type=OGG Movie duration=10 16x16 fps=25.000 codec=[Inconnu (4CC : ABCD)] video=1 subtitles=0\n"
         "videoBytes=1250"},
        {"second video stream changes nothing",
         Page(5, 0, kFirst, 0, {Video25("XVID", 64, 48)}) +
             Page(6, 0, kFirst, 0, {OgmHeader("video", "DIV3", 100000, 1, 640, 480)}) +
             Page(6, 1, 0, 9000, {std::string(1000, 'y')}) + Page(5, 1, 0, 50, {"x"}),
         "type=OGG Movie duration=2 64x48 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\nvideoBytes=58"},
        {"text headers: 57 bytes count, 56 do not",
         Page(7, 0, kFirst, 0, {OgmHeader("text", "\0\0\0\0", 10000, 1, 0, 0)}) +
             Page(8, 0, kFirst, 0, {OgmHeader("text", "\0\0\0\0", 10000, 1, 0, 0, 56)}) +
             Page(9, 0, kFirst, 0, {OgmHeader("text", "\0\0\0\0", 10000, 1, 0, 0, 200)}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=2"},
        {"unknown streams only, and a header packet type other than 1",
         Page(1, 0, kFirst, 0, {std::string("\x80theora") + std::string(60, '\0')}) +
             Page(2, 0, kFirst, 0, {OgmHeader("index", "\0\0\0\0", 1, 1, 0, 0)}) +
             Page(3, 0, kFirst, 0, {"\x03" + OgmHeader("audio", "2000", 1, 1, 1, 1).substr(1)}) +
             Page(1, 1, 0, 99999, {"data"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"first page without a complete packet: the stream is not registered",
         Page(11, 0, kFirst, 0, {std::string(255, '\x01')}, true) + Page(11, 1, kContinued, 100, {"x"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"only the signature", "OggS", "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScanResult result = Scan(c.file);
        // Odd headers are not errors: each of these files must be claimed and scanned to a
        // successful end, even the one holding nothing but the signature.
        EXPECT_TRUE(result.opened);
        EXPECT_TRUE(result.analysed);
        EXPECT_EQ(c.summary, result.summary);
    }
}

// Durations from granule positions: the last page wins only by being the
// largest; unknown positions never count.
TEST(Ogm, DurationsFromGranulePositions)
{
    // The two header pages are shared by the cases, which add data pages for serial 1 (25 fps
    // video) and serial 2 (48000 Hz audio).
    const std::string video = Page(1, 0, kFirst, 0, {Video25("XVID", 8, 8)});
    const std::string audio = Page(2, 0, kFirst, 0, {Ac3Audio()});
    // The rounding cases sit on either side of a half second. For video, 1513 / 25 = 60.52 gives
    // 61 and 1512 / 25 = 60.48 gives 60; for audio, 360000 / 48000 = 7.5 gives 8, and one sample
    // less gives 7.
    const struct
    {
        const char* what;
        std::string pages;
        const char* durations;  // video, audio
    } cases[] = {
        // (Video packets of 200 bytes: a minute is no longer than the
        // file's bytes last at the lowest rate believed.)
        {"positions rounded to the nearest second, halves up",
         Page(1, 1, 0, 1513, {std::string(200, 'x')}) + Page(2, 1, 0, 48000 * 7 + 24000, {"a"}), "61 8"},
        {"just under a half rounds down",
         Page(1, 1, 0, 1512, {std::string(200, 'x')}) + Page(2, 1, 0, 48000 * 7 + 23999, {"a"}), "60 7"},
        {"a smaller position later changes nothing",
         Page(1, 1, 0, 1500, {"x"}) + Page(1, 2, 0, 250, {"x"}) + Page(2, 1, 0, 480000, {"a"}) +
             Page(2, 2, 0, 48000, {"a"}),
         "60 10"},
        {"granule position -1 with packets on the page: unknown, ignored",
         Page(1, 1, 0, 250, {"x"}) + Page(1, 2, 0, -1, {"x"}) + Page(2, 1, 0, 48000, {"a"}) +
             Page(2, 2, 0, -1, {"a"}),
         "10 1"},
        {"any negative position is ignored",
         Page(1, 1, 0, 250, {"x"}) + Page(1, 2, 0, INT64_MIN, {"x"}) + Page(2, 1, 0, 48000, {"a"}) +
             Page(2, 2, 0, -480000, {"a"}),
         "10 1"},
        {"no packet ends on the page: position + 1",
         Page(1, 1, 0, 1499, {std::string(255, 'x')}, true) + Page(1, 2, kContinued, -1, {"x"}) +
             Page(2, 1, 0, 47999, {std::string(510, 'a')}, true),
         "60 1"},
        // A video stream without a page of frames lasts 1 s; a position
        // beyond what the file's bytes can carry is passed over.
        {"largest position: more seconds than the file has bytes", Page(2, 1, 0, INT64_MAX, {"a"}), "1 0"},
        {"pages of a stream nobody registered are passed over", Page(3, 1, 0, 99999999, {"x"}), "1 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMediaInfo info;
        const std::string path = TestFiles::TempDir() + "/d.ogg";
        TestFiles::WriteFile(path, video + audio + c.pages);
        {
            TestFiles::OpenedFile opened(path);
            COgm ogm(&info);
            ASSERT_TRUE(ogm.Claim(opened.Head()));
            EXPECT_TRUE(ogm.Analyse(nullptr));
        }
        std::remove(path.c_str());
        char text[64];
        std::snprintf(text, sizeof text, "%u %u", info.GetDuration(), info.GetAudioDuration(0));
        EXPECT_EQ(c.durations, std::string(text));
        // The cases all carry a video header and expect at least 1 s of video, so the type has to
        // come out as a movie throughout.
        EXPECT_STREQ(info.GetDuration() != 0 ? "OGG Movie" : "OGG Audio", info.GetType());
    }
}

// Damage between and inside pages: the sync layer skips it, the scan goes on.
TEST(Ogm, DamagedData)
{
    const std::string head = Page(1, 0, kFirst, 0, {VorbisId(1, 8000, -1)});
    std::string badChecksum = Page(1, 2, 0, 8000 * 100, {"b"});
    // The page was built with a matching checksum, and changing a byte afterwards breaks it.
    // Offset 8 lies in the granule position, which fills bytes 6 to 13 of an Ogg page header. The
    // position had stood for 100 s, so a page wrongly accepted could show up in the duration.
    badChecksum[8] ^= 0x55;  // a granule position byte
    // The damaged or cut pages carry position 8000 * 100, while the intact ones stand for 5 or 7 s
    // at 8000 Hz. The expected seconds thus tell which pages were counted.
    const struct
    {
        const char* what;
        std::string file;
        unsigned seconds;
    } cases[] = {
        {"garbage between pages", head + "garbage OggS bytes\xFF\x00" + Page(1, 1, 0, 8000 * 5, {"a"}), 5},
        {"page with a wrong checksum", head + Page(1, 1, 0, 8000 * 5, {"a"}) + badChecksum, 5},
        {"page cut off at the end", head + Page(1, 1, 0, 8000 * 5, {"a"}) +
                                        Page(1, 2, 0, 8000 * 100, {std::string(400, 'c')}).substr(0, 200),
         5},
        {"pages after a damaged one still count", head + badChecksum + Page(1, 3, 0, 8000 * 7, {"a"}), 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScanResult result = Scan(c.file);
        EXPECT_TRUE(result.analysed);
        // The identification header is built with a bitrate of -1, which the record shows as 0
        // kbps in each case.
        EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                  "audio=[Ogg Vorbis] 1ch 8000Hz 0kbps " +
                      std::to_string(c.seconds) + "s",
                  result.summary);
    }
}

// What makes the scan fail: the record keeps what was gathered, type included.
TEST(Ogm, FailedScans)
{
    std::string badVorbis = VorbisId(2, 44100, 128000);
    // In a Vorbis identification header the channel count follows the type byte, the six letters
    // "vorbis" and a four-byte version: 1 + 6 + 4 = 11.
    badVorbis[11] = 0;  // no channels
    // Pages behind the failing one show where the scan stopped. In the first case the track keeps
    // 80000 / 8000 = 10 s although a later page stands for 100 s. In the last one the refused page
    // still raises the duration to 500 / 25 = 20 s, but its packet is not counted: 57 + 100 = 157
    // bytes.
    const struct
    {
        const char* what;
        std::string file;
        const char* summary;
    } cases[] = {
        {"Vorbis identification header that libvorbis rejects",
         Page(1, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) + Page(1, 1, 0, 80000, {"a"}) +
             Page(2, 0, kFirst, 0, {badVorbis}) + Page(1, 2, 0, 800000, {"a"}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[Ogg Vorbis] 1ch 8000Hz 8kbps 10s"},
        {"a Vorbis stream that begins with its comment header",
         Page(2, 0, kFirst, 0, {"\x03vorbis" + std::string(20, '\0')}),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"first page of a version libogg does not know",
         Page(1, 0, kFirst, 0, {Video25()}, false, 1),
         "type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0"},
        {"video page of a version libogg does not know",
         Page(1, 0, kFirst, 0, {Video25("XVID", 8, 8)}) + Page(1, 1, 0, 250, {std::string(100, 'x')}) +
             Page(1, 2, 0, 500, {"x"}, false, 1) + Page(1, 3, 0, 750, {"x"}),
         // The duration is raised before the page is refused.
         "type=OGG Movie duration=20 8x8 fps=25.000 codec=[XviD (4CC : XVID)] video=0 subtitles=0\nvideoBytes=157"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScanResult result = Scan(c.file);
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.analysed);
        EXPECT_EQ(c.summary, result.summary);
    }

    // Through the chain: not an Ogg file then, and no MPEG audio either.
    const std::string path = TestFiles::TempDir() + "/bad.ogg";
    TestFiles::WriteFile(path, Page(2, 0, kFirst, 0, {badVorbis}));
    CMediaInfo* info = nullptr;
    EXPECT_FALSE(TestFiles::Analyse(path, info));
    // Deleting a null pointer does nothing, so this holds whether or not the failed analysis
    // handed out a record.
    delete info;
}

TEST(Ogm, OpenChecksTheSignatureOnly)
{
    const struct
    {
        std::string bytes;
        bool opens;
    } cases[] = {
        {"OggS", true},
        {"OggS\x01garbage that is no page", true},
        {"Ogg", false},
        {"", false},
        {"oggS" + Page(1, 0, kFirst, 0, {"x"}).substr(4), false},
        {"RIFF\x10\0\0\0AVI ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const ScanResult result = Scan(c.bytes);
        EXPECT_EQ(c.opens, result.opened);
        // The same expectation serves both flags: a claimed file is scanned successfully even
        // without a single valid page, and a refused one is not scanned at all.
        EXPECT_EQ(c.opens, result.analysed);
    }
    // Calls ScanFile directly, because Scan would create the file first.
    EXPECT_FALSE(ScanFile(TestFiles::TempDir() + "/missing.ogg").opened);
}

// Streams met again under the same serial (chained files): a new track each
// time, and later pages go to the first track with that serial.
TEST(Ogm, SerialMetAgain)
{
    // One link lasts 16000 / 8000 = 2 s. The closing page at 80000 stands for 10 s and raises the
    // first track; the second keeps 0 s, since even the data page of its own link went to the
    // first.
    const std::string link = Page(5, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) + Page(5, 1, kLast, 16000, {"a"});
    const ScanResult result = Scan(link + link + Page(5, 2, 0, 80000, {"a"}));
    EXPECT_TRUE(result.analysed);
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[Ogg Vorbis] 1ch 8000Hz 8kbps 10s"
              "\naudio=[Ogg Vorbis] 1ch 8000Hz 8kbps 0s",
              result.summary);
}

// Many streams: each audio stream costs one record entry, text and unknown
// streams nothing; the scan stays correct.
TEST(Ogm, ManyStreams)
{
    std::string file;
    for (uint32_t serial = 0; serial < 3000; ++serial)
    {
        // Serials divisible by 3 become audio, which makes 1000 audio and 2000 text streams. The
        // first pages of all 3000 are written before any data page, so the scan has them all
        // registered when the positions arrive.
        file += Page(serial, 0, kFirst, 0, {OgmHeader(serial % 3 == 0 ? "audio" : "text", "2000", 10000000, 48000,
                                                     2, 48000)});
    }
    for (uint32_t serial = 0; serial < 3000; serial += 3)
        file += Page(serial, 1, 0, 48000 * (serial / 3), {"a"});
    CMediaInfo info;
    const std::string path = TestFiles::TempDir() + "/many.ogg";
    TestFiles::WriteFile(path, file);
    {
        TestFiles::OpenedFile opened(path);
        COgm ogm(&info);
        ASSERT_TRUE(ogm.Claim(opened.Head()));
        EXPECT_TRUE(ogm.Analyse(nullptr));
    }
    std::remove(path.c_str());
    ASSERT_EQ(1000u, info.GetAudioTrackCount());
    EXPECT_EQ(2000u, info.GetSubtitleCount());
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(i, info.GetAudioDuration(i));
}

TEST(Ogm, CancelBeforeTheFirstPageIsHandled)
{
    const std::string path = TestFiles::TempDir() + "/c.ogg";
    TestFiles::WriteFile(path, Page(1, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) + Page(1, 1, 0, 80000, {"a"}));
    CMediaInfo info;
    {
        TestFiles::OpenedFile opened(path);
        COgm ogm(&info);
        ASSERT_TRUE(ogm.Claim(opened.Head()));
        // Cancelling ahead of Analyse still lets it return true: an interruption is not a failed
        // scan. It shows in the record's integrity information instead, and even the stream on the
        // first page is absent from the summary.
        ogm.Cancel();
        EXPECT_TRUE(ogm.Analyse(nullptr));
    }
    EXPECT_EQ("type=OGG Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0", Summary(info));
    EXPECT_TRUE(info.GetIntegrity().IsInterrupted());
}

// The packet byte count from segment tables against libogg's stream layer,
// on pages libogg made itself: packets of every size, some far larger than a
// page, with pages lost on the way.
TEST(OggPacketCounter, AgreesWithTheStreamLayer)
{
    // 0 loses no page; the other values lose every second, third or seventh one.
    for (int dropEvery : {0, 2, 3, 7})
    {
        SCOPED_TRACE(dropEvery);
        ogg_stream_state writer;
        // Writer and reader must share the serial, because libogg's stream layer refuses a page
        // whose serial differs from its own.
        ogg_stream_init(&writer, 42);
        ogg_stream_state reader;
        ogg_stream_init(&reader, 42);
        OggPacketCounter counter;
        uint64_t counted = 0;
        uint64_t reference = 0;
        // The generator starts from the same value in each round, so the packets are identical
        // whatever is dropped, and a failure can be repeated.
        uint32_t seed = 12345;
        int pageIndex = 0;
        std::string data;
        for (int n = 0; n < 400; ++n)
        {
            seed = seed * 1103515245u + 12345u;
            size_t size = (seed >> 8) % 3000;
            // An Ogg page holds at most 255 * 255 = 65025 bytes of packet data, so 70000 and more
            // cannot fit on one.
            if (n % 37 == 5)
                size = 70000 + (seed >> 4) % 100000;  // spans several pages
            // Comes last, so it wins where both conditions hold, as for packet 264. Sizes 0, 255,
            // 510 and 765 need a closing segment of length 0, without which the packet would seem
            // to go on.
            if (n % 11 == 0)
                size = 255 * ((seed >> 12) % 4);  // a multiple of 255, 0 included
            data.assign(size, static_cast<char>(n));
            ogg_packet packet;
            packet.packet = reinterpret_cast<unsigned char*>(&data[0]);
            packet.bytes = static_cast<long>(size);
            packet.b_o_s = n == 0;
            packet.e_o_s = n == 399;
            packet.granulepos = n;
            packet.packetno = n;
            ogg_stream_packetin(&writer, &packet);
            ogg_page page;
            // libogg holds packets back until a page is worth sending, so the last packet is
            // followed by a flush that forces out the rest. Both calls return 0 once nothing is
            // left.
            while (n == 399 ? ogg_stream_flush(&writer, &page) : ogg_stream_pageout(&writer, &page))
            {
                ++pageIndex;
                // A lost page is withheld from the counter and the reader alike, so each has to
                // notice the gap from the pages that follow. The first page always gets through.
                if (dropEvery != 0 && pageIndex % dropEvery == 0 && pageIndex > 1)
                    continue;
                ASSERT_TRUE(counter.Feed(&page, counted));
                ASSERT_EQ(0, ogg_stream_pagein(&reader, &page));
                ogg_packet out;
                int got;
                while ((got = ogg_stream_packetout(&reader, &out)) != 0)
                    if (got == 1)
                        reference += static_cast<uint64_t>(out.bytes);
                // Compared after each page rather than at the end, so a difference is reported at
                // the page where it first appears.
                ASSERT_EQ(reference, counted) << "page " << pageIndex;
            }
        }
        // Makes sure that real amounts of data were compared, even with every second page lost.
        EXPECT_GT(reference, 100000u);
        ogg_stream_clear(&writer);
        ogg_stream_clear(&reader);
    }
}

// A file that grows during the scan: only the length it had when it was
// opened is read, so a file written forever cannot make the scan endless.
TEST(Ogm, ReadsUpToTheLengthAtOpen)
{
    const std::string path = TestFiles::TempDir() + "/growing.ogg";
    TestFiles::WriteFile(path, Page(1, 0, kFirst, 0, {VorbisId(1, 8000, 8000)}) + Page(1, 1, 0, 8000 * 5, {"a"}));
    CMediaInfo info;
    {
        TestFiles::OpenedFile opened(path);
        COgm ogm(&info);
        ASSERT_TRUE(ogm.Claim(opened.Head()));
        // The order matters: the file is opened and claimed first, then grows through a second
        // handle. Closing that handle before Analyse puts the added page on disk, where a scan
        // reading to the current end would find it and report 60 s instead of 5.
        FILE* out = std::fopen(path.c_str(), "ab");
        ASSERT_NE(nullptr, out);
        const std::string more = Page(1, 2, 0, 8000 * 60, {"a"});
        std::fwrite(more.data(), 1, more.size(), out);
        std::fclose(out);
        EXPECT_TRUE(ogm.Analyse(nullptr));
    }
    EXPECT_EQ(5u, info.GetAudioDuration(0));
}
