// The ASF analyser on ffmpeg-made files and on headers built object by
// object.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "tests/ByteString.h"
#include "tests/TagChecks.h"
#include "app/FileNameEncoding.h"
#include "formats/asf/CAsf.h"
#include "model/CMediaInfo.h"
#include "report/TextReport.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
using ByteString::Le64;
// ---- ASF building blocks, all numbers little-endian ----

// The 16 bytes of a GUID given in its usual text form: the first three
// fields little-endian, the last eight bytes as written.
std::string Guid(const std::string& text)
{
    auto hex = [&](size_t at, size_t digits) { return std::strtoull(text.substr(at, digits).c_str(), nullptr, 16); };
    std::string bytes = Le32(static_cast<uint32_t>(hex(0, 8))) + Le16(static_cast<uint16_t>(hex(9, 4))) +
                        Le16(static_cast<uint16_t>(hex(14, 4)));
    for (size_t at : {19u, 21u, 24u, 26u, 28u, 30u, 32u, 34u})
        bytes += static_cast<char>(hex(at, 2));
    return bytes;
}

const std::string kHeaderId = Guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const std::string kDataId = Guid("75B22636-668E-11CF-A6D9-00AA0062CE6C");
const std::string kFilePropertiesId = Guid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const std::string kStreamPropertiesId = Guid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const std::string kHeaderExtensionId = Guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const std::string kStreamBitrateId = Guid("7BF875CE-468D-11D1-8D82-006097C9A2B2");
const std::string kExtendedStreamId = Guid("14E6A5CB-C672-4332-8399-A96952065B5A");
const std::string kContentDescriptionId = Guid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const std::string kPaddingId = Guid("1806D474-CADF-4509-A4BA-9AABCB96AAE8");
const std::string kAudioMedia = Guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
const std::string kVideoMedia = Guid("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");
const std::string kCommandMedia = Guid("59DACFC0-59E6-11D0-A3AC-00A0C90348F6");
const std::string kNoErrorCorrection = Guid("20FB5700-5B55-11CF-A8FD-00805F5C442B");

std::string Object(const std::string& id, const std::string& data)
{
    return id + Le64(24 + data.size()) + data;
}

// File Properties: play duration in 100 ns units, preroll in ms, fixed
// packet size.
// The file size is that of the whole file the header was cut from: its
// data packets and room for the header and an index.
std::string FileProperties(uint64_t play, uint64_t preroll, uint32_t flags = 2, uint64_t packets = 1000,
                           uint32_t packetSize = 3200)
{
    const uint64_t whole = packets * packetSize + 65536;
    return Object(kFilePropertiesId, std::string(16, '\x11') + Le64(whole) + Le64(0) + Le64(packets) + Le64(play) +
                                         Le64(play) + Le64(preroll) + Le32(flags) + Le32(packetSize) +
                                         Le32(packetSize) + Le32(500000));
}

// 60 s after a preroll of 3.1 s; 1000 packets of 3200 bytes.
const std::string kSixtySeconds = FileProperties(600000000 + 31000000, 3100);

std::string StreamProperties(const std::string& type, uint16_t flags, const std::string& typeSpecific,
                             const std::string& errorCorrection = std::string(8, '\0'))
{
    return Object(kStreamPropertiesId, type + kNoErrorCorrection + Le64(0) + Le32(typeSpecific.size()) +
                                           Le32(errorCorrection.size()) + Le16(flags) + Le32(0) + typeSpecific +
                                           errorCorrection);
}

// Encoded width and height, a reserved byte, the format data size, then a
// BITMAPINFOHEADER.
std::string VideoStream(uint16_t number, const std::string& fourcc, int32_t width = 640, int32_t height = 480)
{
    const std::string bitmap = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) +
                               Le16(1) + Le16(24) + fourcc + std::string(20, '\0');
    return StreamProperties(kVideoMedia, number,
                            Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) + '\x02' +
                                Le16(static_cast<uint16_t>(bitmap.size())) + bitmap,
                            "");
}

// A WAVEFORMATEX.
std::string WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytesPerSec)
{
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(avgBytesPerSec) + Le16(4) + Le16(16) + Le16(0);
}

std::string AudioStream(uint16_t number, uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytesPerSec)
{
    return StreamProperties(kAudioMedia, number, WaveFormat(tag, channels, rate, avgBytesPerSec));
}

const std::string kWmv3 = VideoStream(1, "WMV3");
const std::string kWma2 = AudioStream(2, 0x0161, 2, 44100, 16000);  // 128 kbit/s

std::string HeaderExtension(const std::string& objects)
{
    return Object(kHeaderExtensionId, std::string(16, '\0') + Le16(6) + Le32(objects.size()) + objects);
}

// Extended Stream Properties: the average time per frame in 100 ns units,
// then what follows the fixed part (names, extension systems, an embedded
// Stream Properties object), with the counts given.
std::string ExtendedStream(uint16_t number, uint64_t timePerFrame, uint16_t names = 0, uint16_t extensions = 0,
                           const std::string& rest = "")
{
    return Object(kExtendedStreamId, Le64(0) + Le64(0) + Le32(2000000) + std::string(28, '\0') + Le16(number) +
                                         Le16(0) + Le64(timePerFrame) + Le16(names) + Le16(extensions) + rest);
}

std::string StreamBitrates(const std::vector<std::pair<uint16_t, uint32_t>>& records, int count = -1)
{
    std::string data = Le16(static_cast<uint16_t>(count < 0 ? records.size() : static_cast<size_t>(count)));
    for (const auto& record : records)
        data += Le16(record.first) + Le32(record.second);
    return Object(kStreamBitrateId, data);
}

// The Header object around the given objects (count as declared), then the
// Data object's header alone: the analyser never reads the packets.
std::string Asf(const std::string& objects, uint32_t count = 0)
{
    return Object(kHeaderId, Le32(count) + '\x01' + '\x02' + objects) + kDataId + Le64(50 + 3200000) +
           std::string(16, '\0') + Le64(1000) + Le16(0x0101);
}

// ---- running the analyser ----

using TestFiles::ScratchFile;

using Outcome = TestFiles::FormatRun;

Outcome RunAsfFile(const std::string& path)
{
    return TestFiles::RunFormat<CAsf>(path);
}

Outcome RunAsf(const std::string& bytes)
{
    const ScratchFile file("crafted.asf", bytes);
    return RunAsfFile(file.path);
}

const char* const kUntouched = "type= duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0";

class LocaleScope
{
public:
    explicit LocaleScope(const char* name) { std::setlocale(LC_ALL, name); }
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
};
}

// ---- real files made by ffmpeg (tests/data/make-asf.sh) ----

// Checked against ffprobe and mediainfo: durations (play duration less
// preroll: 1.046, 2.042 and 1.650 s), sizes, rates, channels, codec tags.
// ffmpeg writes no frame rate into the header (0 here; both tools take 25
// and 15 from the packets) and no stream bitrates: the video bitrate is the
// data packets over the duration less the audio, as for AVI (mediainfo
// counts 35.5 and 22.3 kbit/s of frames).
TEST(AsfFixtures, RecordsMatchTheFiles)
{
    struct Case
    {
        const char* file;
        const char* record;
    };
    const Case cases[] = {
        // 3 packets of 3200 bytes over 1.046 s: 73 kbit/s, less 32.
        {"wmv2-wmav2.wmv",
         "type=ASF Video duration=1 64x48 fps=0.000 codec=[Windows Media Video 8 (4CC : WMV2)] video=41 "
         "subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 1ch 22050Hz 32kbps 1s"},
        {"wmav2.wma",
         "type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 48kbps 2s"},
        // 4 packets over 1.65 s: 62 kbit/s, less 32.
        {"wmv1-mp3.wmv",
         "type=ASF Video duration=2 64x48 fps=0.000 codec=[FFmpeg MS WMV1/WMV7 (4CC : WMV1)] video=30 "
         "subtitles=0\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 1ch 22050Hz 32kbps 2s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CMediaInfo* info = nullptr;
        EXPECT_TRUE(TestFiles::Analyse(TestFiles::Data(std::string("asf/") + c.file), info));
        EXPECT_EQ(c.record, TestFiles::Summary(*info));
        delete info;
    }
}

TEST(AsfFixtures, TextReportOfAFile)
{
    LocaleScope utf8("C.UTF-8");
    const std::string path = TestFiles::Data("asf/wmv2-wmav2.wmv");
    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, info));
    // No frame rate in the header: neither it nor bits per pixel is known.
    EXPECT_EQ("Fichier : " + path + "\r\n"
              "Type : ASF Video\r\n"
              "\r\n"
              "Video : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 0 min 1 s\r\n"
              "\tR\xC3\xA9solution : 64x48 (1.33:1)\r\n"
              "\tFramerate : n/a\r\n"
              "\tCodec vid\xC3\xA9o : Windows Media Video 8 (4CC : WMV2)\r\n"
              "\tBitrate : 41 kbits/s\r\n"
              "\tQualit\xC3\xA9 : n/a\r\n"
              "\r\n"
              "Audio : \r\n"
              "- Piste 1 : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 0 min 1 s\r\n"
              "\tNombre de canaux : 1\r\n"
              "\tFr\xC3\xA9quence : 22050 Hz\r\n"
              "\tCodec audio : DivX Audio (WMA) (0x0161)\r\n"
              "\tBitrate : 32 kbits/s\r\n"
              "\r\n"
              "Nombre de pistes sous-titres : 0",
              TextReport(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info));
    delete info;
}

// ---- headers built object by object ----

TEST(AsfAnalyse, StreamsAndTheirProperties)
{
    struct Case
    {
        const char* name;
        std::string objects;
        const char* record;
    };
    // 29.97 fps: 333667 units of 100 ns per frame.
    const std::string frameRate = HeaderExtension(ExtendedStream(1, 333667));
    const Case cases[] = {
        // Total 3200000 bytes over 60 s: 427 kbit/s, less 128.
        {"no frame rate, no stream bitrates", kSixtySeconds + kWmv3 + kWma2,
         "type=ASF Video duration=60 640x480 fps=0.000 codec=[Windows Media Video 9 (4CC : WMV3)] video=299 "
         "subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 60s"},
        // The extension may come before or after the streams.
        {"frame rate and stream bitrates",
         frameRate + kSixtySeconds + kWmv3 + kWma2 + StreamBitrates({{1, 999500}, {2, 140000}}),
         "type=ASF Video duration=60 640x480 fps=29.970 codec=[Windows Media Video 9 (4CC : WMV3)] video=1000 "
         "subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 60s"},
        {"extension after the streams", kSixtySeconds + kWmv3 + kWma2 + frameRate,
         "type=ASF Video duration=60 640x480 fps=29.970 codec=[Windows Media Video 9 (4CC : WMV3)] video=299 "
         "subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 60s"},
        // The frame rate of another stream number is not the video's.
        {"frame rate of another stream", HeaderExtension(ExtendedStream(2, 333667)) + kSixtySeconds + kWmv3,
         "type=ASF Video duration=60 640x480 fps=0.000 codec=[Windows Media Video 9 (4CC : WMV3)] video=427 "
         "subtitles=0"},
        // No average bytes per second in the WAVEFORMATEX: the container's figure.
        {"audio bitrate from the stream bitrates",
         kSixtySeconds + AudioStream(5, 0x0162, 6, 48000, 0) + StreamBitrates({{5, 192499}}),
         "type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[WMA 9 Professionel (0x0162)] 6ch 48000Hz 192kbps 60s"},
        {"command stream passed over, audio streams in file order",
         kSixtySeconds + AudioStream(1, 0x0001, 1, 8000, 16000) + StreamProperties(kCommandMedia, 2, "") +
             AudioStream(3, 0x0055, 2, 44100, 16000),
         "type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[PCM (0x0001)] 1ch 8000Hz 128kbps 60s\n"
         "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 44100Hz 128kbps 60s"},
        // Bit 15 of the flags (encrypted) is not part of the stream number.
        {"a stream number described twice: the first",
         kSixtySeconds + kWma2 + AudioStream(0x8002, 0x0001, 1, 8000, 8000),
         "type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 60s"},
        {"two video streams: the first",
         kSixtySeconds + VideoStream(1, "WMV2", 320, 240) + VideoStream(3, "WMV3", 1280, 720),
         "type=ASF Video duration=60 320x240 fps=0.000 codec=[Windows Media Video 8 (4CC : WMV2)] video=427 "
         "subtitles=0"},
        {"top-down picture, unknown code", kSixtySeconds + VideoStream(1, "ABCD", 176, -144),
         "type=ASF Video duration=60 176x144 fps=0.000 codec=[Inconnu (4CC : ABCD)] video=427 subtitles=0"},
        // A stream listed only in the Header Extension, inside its Extended
        // Stream Properties, after a name and a payload extension system.
        {"stream inside the extension",
         kSixtySeconds + kWmv3 +
             HeaderExtension(ExtendedStream(1, 400000) +
                             ExtendedStream(4, 0, 1, 1,
                                            // name: language index, length, "nm" in UTF-16
                                            Le16(0) + Le16(4) + std::string("n\0m\0", 4) +
                                                // extension system: ID, data size, info length, info
                                                std::string(16, 'g') + Le16(2) + Le32(3) + "abc" +
                                                AudioStream(4, 0x0161, 1, 22050, 4000))),
         "type=ASF Video duration=60 640x480 fps=25.000 codec=[Windows Media Video 9 (4CC : WMV3)] video=395 "
         "subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 1ch 22050Hz 32kbps 60s"},
        // Counts that the data cannot hold are taken no further than it goes.
        {"absurd counts", kSixtySeconds + kWmv3 +
                              HeaderExtension(ExtendedStream(1, 333667, 0xFFFF, 0xFFFF, "xy")) +
                              StreamBitrates({{1, 1000000}}, 0xFFFF),
         "type=ASF Video duration=60 640x480 fps=29.970 codec=[Windows Media Video 9 (4CC : WMV3)] video=1000 "
         "subtitles=0"},
        // Objects the analyser does not look at, and a few bytes left over.
        {"other objects and a short tail",
         Object(kContentDescriptionId, std::string(100000, 'c')) + kSixtySeconds + Object(kPaddingId, "") +
             kWma2 + std::string(23, '\0'),
         "type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
         "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 60s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAsf(Asf(c.objects, 0xFFFFFFFF));
        EXPECT_TRUE(outcome.opened);
        EXPECT_TRUE(outcome.analysed);
        EXPECT_EQ(c.record, outcome.record);
    }
}

TEST(AsfAnalyse, VideoIsThereWhateverItsLength)
{
    // 0.3 s of video (play 3.4 s less 3.1 s of preroll): the stream is
    // there, shown as 1 s. A live broadcast has no play duration: its
    // streams are reported, their length not known (0).
    const Outcome shortClip = RunAsf(Asf(FileProperties(34000000, 3100) + kWmv3 + kWma2));
    EXPECT_TRUE(shortClip.analysed);
    EXPECT_EQ(0u, shortClip.record.find("type=ASF Video duration=1 640x480 ")) << shortClip.record;
    EXPECT_NE(std::string::npos, shortClip.record.find("audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 0s"));

    const Outcome live = RunAsf(Asf(FileProperties(0, 3100, 1, 0, 3200) + kWma2 + StreamBitrates({{2, 128000}})));
    EXPECT_TRUE(live.analysed);
    EXPECT_EQ("type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
              "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps 0s",
              live.record);
}

TEST(AsfAnalyse, DurationIsPlayLessPrerollRounded)
{
    struct Case
    {
        const char* name;
        uint64_t play;     // 100 ns
        uint64_t preroll;  // ms
        uint32_t flags;
        bool analysed;
        uint32_t seconds;
    };
    const Case cases[] = {
        {"half a second rounds up", 15000000 + 31000000, 3100, 2, true, 2},
        {"just under half rounds down", 14999999 + 31000000, 3100, 2, true, 1},
        {"no preroll", 6000000000ULL, 0, 2, true, 600},
        // 3600 s do not fit 3.2 MB of packets even at 8 kbit/s: not known.
        {"longer than the packets can hold", 36000000000ULL, 0, 2, true, 0},
        // Beyond 2^32 seconds the record cannot hold it.
        {"longer than 32 bits of seconds", 0xFFFFFFFFFFFFFFFFULL, 0, 2, true, 0},
        {"play duration within the preroll", 31000000, 3100, 2, false, 0},
        {"preroll of 2^64 - 1 ms", 31000000, 0xFFFFFFFFFFFFFFFFULL, 2, false, 0},
        // A live broadcast sets no duration: its streams are reported, their
        // length not known.
        {"broadcast: no duration", 631000000, 3100, 1, true, 0},
        {"broadcast without play duration", 0, 3100, 1, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAsf(Asf(FileProperties(c.play, c.preroll, c.flags) + kWma2));
        EXPECT_EQ(c.analysed, outcome.analysed);
        if (c.analysed)
            EXPECT_EQ("type=ASF Audio duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n"
                      "audio=[DivX Audio (WMA) (0x0161)] 2ch 44100Hz 128kbps " +
                          std::to_string(c.seconds) + "s",
                      outcome.record);
        else
            EXPECT_EQ(kUntouched, outcome.record);
    }
}

// Whatever sizes and counts the objects declare: a clean "not recognised",
// the record untouched, nothing read beyond the header.
TEST(AsfAnalyse, BrokenHeadersAreNotRecognised)
{
    const std::string good = Asf(kSixtySeconds + kWmv3 + kWma2);
    const std::string bareHeader = kHeaderId + Le64(30) + Le32(0) + "\x01\x02";
    std::string padding;
    for (int i = 0; i < 5000; ++i)
        padding += Object(kPaddingId, "");
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string longHeader = good;
    longHeader.replace(16, 8, Le64(uint64_t(1) << 63));
    std::string cutHeader = good;
    cutHeader.replace(16, 8, Le64(good.size() + 1));
    std::string tinyHeader = good;
    tinyHeader.replace(16, 8, Le64(29));
    // Extended Stream Properties are read up to 64 KiB each, and a header
    // is read up to 1 MiB in all.
    std::string bulky;
    for (int i = 0; i < 17; ++i)
        bulky += ExtendedStream(1, 333667, 0, 0, std::string(65536, 'x'));
    const Case cases[] = {
        {"header of 2^63 bytes", longHeader},
        {"more than a megabyte to read", Asf(kSixtySeconds + kWma2 + HeaderExtension(bulky))},
        {"header one byte past the end of the file", cutHeader},
        {"header too small for its fixed fields", tinyHeader},
        {"no file properties", Asf(kWmv3 + kWma2)},
        {"no audio or video stream", Asf(kSixtySeconds + StreamProperties(kCommandMedia, 1, ""))},
        {"nothing but the header", bareHeader},
        {"object of size 0", Asf(kSixtySeconds + kWma2 + kPaddingId + Le64(0))},
        {"object of size 23", Asf(kSixtySeconds + kWma2 + kPaddingId + Le64(23) + std::string(8, '\0'))},
        {"object past its parent", Asf(kSixtySeconds + kWma2 + kPaddingId + Le64(25))},
        {"object of 2^64 - 1 bytes", Asf(kSixtySeconds + kWma2 + kPaddingId + Le64(UINT64_MAX))},
        {"too many objects", Asf(kSixtySeconds + kWma2 + padding)},
        {"file properties cut short", Asf(kFilePropertiesId + Le64(24 + 79) + std::string(79, '\0') + kWma2)},
        {"extension data past the object",
         Asf(kSixtySeconds + kWma2 + Object(kHeaderExtensionId, std::string(16, '\0') + Le16(6) + Le32(1)))},
        {"extension data of 2^32 - 1 bytes",
         Asf(kSixtySeconds + kWma2 + Object(kHeaderExtensionId, std::string(16, '\0') + Le16(6) + Le32(UINT32_MAX)))},
        {"object inside the extension past its end",
         Asf(kSixtySeconds + kWma2 + HeaderExtension(kPaddingId + Le64(1000)))},
        {"extended stream properties cut short",
         Asf(kSixtySeconds + kWma2 + HeaderExtension(Object(kExtendedStreamId, std::string(63, '\0'))))},
        {"type-specific data of 2^32 - 1 bytes",
         Asf(kSixtySeconds + Object(kStreamPropertiesId, kAudioMedia + kNoErrorCorrection + Le64(0) +
                                                             Le32(UINT32_MAX) + Le32(0) + Le16(2) + Le32(0) +
                                                             WaveFormat(0x0161, 2, 44100, 16000)))},
        {"stream properties cut short", Asf(kSixtySeconds + Object(kStreamPropertiesId, std::string(53, '\0')))},
        {"WAVEFORMAT of 13 bytes", Asf(kSixtySeconds + StreamProperties(kAudioMedia, 2, std::string(13, '\x01')))},
        {"video format data of 19 bytes",
         Asf(kSixtySeconds + StreamProperties(kVideoMedia, 1, Le32(64) + Le32(48) + '\0' + Le16(40) +
                                                                  std::string(19, '\x01')))},
        {"video stream without format data", Asf(kSixtySeconds + StreamProperties(kVideoMedia, 1, "abcdefghij"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunAsf(c.bytes);
        EXPECT_TRUE(outcome.opened);
        EXPECT_FALSE(outcome.analysed);
        EXPECT_EQ(kUntouched, outcome.record);
    }
}

// ---- the signature and the chain ----

TEST(AsfChain, OnlyTheHeaderGuidClaimsAFile)
{
    const std::string good = Asf(kSixtySeconds + kWma2);
    for (size_t at : {0u, 3u, 4u, 6u, 8u, 15u})
    {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        EXPECT_FALSE(RunAsf(bytes).opened) << "byte " << at;
    }
    // The Data object's GUID differs from the Header's in one byte only.
    EXPECT_FALSE(RunAsf(kDataId + good.substr(16)).opened);
    EXPECT_FALSE(RunAsf(good.substr(0, 15)).opened);
    EXPECT_TRUE(RunAsf(good.substr(0, 16)).opened);
    EXPECT_FALSE(RunAsf(good.substr(0, 16)).analysed);
}

TEST(AsfChain, BrokenAsfNeverReachesTheMpegAudioSearch)
{
    // A Header object that claims more than the file holds, then MPEG-1
    // Layer III frames (128 kbit/s, 44100 Hz): not recognised at all.
    std::string frames;
    for (int i = 0; i < 20; ++i)
        frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
    std::string bytes = Asf(kSixtySeconds + kWma2) + frames;
    bytes.replace(16, 8, Le64(bytes.size() + 1));
    const ScratchFile file("cut.wma", bytes);
    CMediaInfo* info = nullptr;
    EXPECT_FALSE(TestFiles::Analyse(file.path, info));
    EXPECT_EQ(kUntouched, TestFiles::Summary(*info));
    delete info;
}

// ---- cut, damaged and large files ----

// Cut at every length: once the Header object is whole the record is that
// of the whole file (nothing after it is read); before, no record at all.
TEST(AsfDamage, CutAtEveryLength)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("asf/wmv2-wmav2.wmv"));
    const uint64_t headerSize = 659;  // the Header object's declared size
    ASSERT_EQ(headerSize, static_cast<unsigned char>(bytes[16]) | static_cast<unsigned char>(bytes[17]) << 8);
    const ScratchFile file("cut.wmv", bytes);
    CMediaInfo* info = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(file.path, info));
    const std::string whole = TestFiles::Summary(*info);
    delete info;
    for (size_t n = bytes.size(); n-- > 0;)
    {
        ASSERT_EQ(0, truncate(file.path.c_str(), static_cast<off_t>(n)));
        const bool recognised = TestFiles::Analyse(file.path, info);
        const std::string record = TestFiles::Summary(*info);
        delete info;
        if (n >= headerSize)
        {
            ASSERT_TRUE(recognised) << n;
            ASSERT_EQ(whole, record) << n;
        }
        else
        {
            ASSERT_FALSE(recognised) << n;
            ASSERT_EQ(kUntouched, record) << n;
        }
    }
}

// Every byte of the header flipped in turn: each run ends, recognised or
// not, with no more streams than the file describes.
TEST(AsfDamage, FlippedHeaderBytes)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("asf/wmv2-wmav2.wmv"));
    const ScratchFile file("flipped.wmv", bytes);
    size_t recognised = 0;
    for (size_t at = 0; at < 659; ++at)
    {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        TestFiles::WriteFile(file.path, flipped);
        CMediaInfo* info = nullptr;
        if (TestFiles::Analyse(file.path, info))
        {
            ++recognised;
            EXPECT_EQ(0, std::string(info->GetType()).compare(0, 4, "ASF ")) << at;
            EXPECT_GE(1u, info->GetAudioTrackCount()) << at;
        }
        delete info;
    }
    // Most bytes are values (sizes of pictures, rates, reserved fields).
    EXPECT_LT(300u, recognised);
    EXPECT_GT(659u, recognised);
}

// The File Properties' file size, its data packets and the bytes present
// are the witnesses of how long the file can last. The fixture's play
// duration set to 100 h: with a packet count that the file size cannot hold
// (2^40 packets of 3200 bytes in 10401 bytes), neither speaks for the 100 h
// and the length is not known; cut after its header, the fixture is marked
// cut and keeps the durations of the whole.
TEST(AsfDamage, PacketsTheFileSizeCannotHoldAreNoWitness)
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("asf/wmv2-wmav2.wmv"));
    const size_t properties = 30 + 24;  // the File Properties object's data
    ASSERT_EQ(Le64(bytes.size()), bytes.substr(properties + 16, 8));
    std::string damaged = bytes;
    damaged.replace(properties + 32, 8, Le64(uint64_t(1) << 40));
    damaged.replace(properties + 40, 8, Le64(uint64_t(100) * 3600 * 10000000 + 31000000));
    const ScratchFile file("packets.wmv", damaged);
    const TestFiles::CheckedRun run = TestFiles::CheckFormat<CAsf>(file.path);
    EXPECT_TRUE(run.analysed);
    EXPECT_EQ(1u, run.info->GetDuration()) << run.record;  // there, length not known
    EXPECT_EQ(0u, run.info->GetAudioDuration(0)) << run.record;
    EXPECT_TRUE(run.info->GetIntegrity().IsDamaged());
    EXPECT_FALSE(run.info->GetIntegrity().IsCut());

    const ScratchFile cut("cut.wmv", bytes.substr(0, 5000));
    const TestFiles::CheckedRun part = TestFiles::CheckFormat<CAsf>(cut.path);
    EXPECT_EQ(RunAsfFile(TestFiles::Data("asf/wmv2-wmav2.wmv")).record, part.record);
    EXPECT_TRUE(part.info->GetIntegrity().IsCut());
    EXPECT_EQ(bytes.size() - 5000, part.info->GetIntegrity().BytesMissing());
}

TEST(AsfDamage, FileLargerThanFourGiBReadsTheHeaderOnly)
{
    // The fixture's header, then a Data object of 5 GiB, a hole in a
    // sparse file.
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("asf/wmv2-wmav2.wmv"));
    const ScratchFile file("big.wmv", bytes.substr(0, 659 + 50));
    {
        std::fstream out(file.path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(659 + 16);
        const std::string size = Le64((5ull << 30) - 659);
        out.write(size.data(), static_cast<std::streamsize>(size.size()));
        out.seekp(static_cast<std::streamoff>(5ull << 30) - 1);
        out.put('\0');
    }
    struct stat st;
    ASSERT_EQ(0, stat(file.path.c_str(), &st));
    ASSERT_EQ(5ull << 30, static_cast<uint64_t>(st.st_size));
    const Outcome big = RunAsfFile(file.path);
    EXPECT_TRUE(big.analysed);
    const ScratchFile small("small.wmv", bytes);
    EXPECT_EQ(RunAsfFile(small.path).record, big.record);
}

// ---- tags ----

namespace
{
const std::string kExtendedContentId = Guid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const std::string kLanguageListId = Guid("7C4346A9-EFE0-4BFC-B229-393EDE415C85");

std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += Le16(static_cast<uint16_t>(static_cast<unsigned char>(c)));
    return out + Le16(0);
}

std::string ContentDescription(const std::string& title, const std::string& author, int extraLength = 0)
{
    return Object(kContentDescriptionId, Le16(static_cast<uint16_t>(title.size() + extraLength)) +
                                             Le16(static_cast<uint16_t>(author.size())) + Le16(0) + Le16(0) +
                                             Le16(0) + title + author);
}

std::string Descriptor(const std::string& name, uint16_t type, const std::string& value)
{
    const std::string bytes = Utf16(name);
    return Le16(static_cast<uint16_t>(bytes.size())) + bytes + Le16(type) + Le16(static_cast<uint16_t>(value.size())) +
           value;
}

std::string Lines(const TagList& tags)
{
    std::string out;
    for (const TagList::Entry& entry : tags.Entries())
        out += (out.empty() ? "" : " | ") + entry.first + "=" + entry.second;
    return out;
}
}

// The descriptions and what hostile ones give: the streams as they are,
// the texts that lie within their object, valid reports.
TEST(AsfTags, HostileDescriptions)
{
    const std::string album = Object(kExtendedContentId, Le16(1) + Descriptor("WM/AlbumTitle", 0, Utf16("Album")));
    std::string many = Le16(65535);
    for (int i = 0; i < 65535; ++i)
        many += Descriptor("c", 3, Le32(static_cast<uint32_t>(i)));
    struct Case
    {
        const char* what;
        std::string objects;
        const char* tags;
    };
    const Case cases[] = {
        {"plain", ContentDescription(Utf16("Titre"), Utf16("Anna")) + album,
         "title=Titre | artist=Anna | album=Album"},
        {"lengths past the object", ContentDescription(Utf16("Titre"), Utf16("Anna"), 5000) + album, "album=Album"},
        {"odd lengths and lone surrogates",
         ContentDescription(Le16(0xD800) + Utf16("a") + "x", Le16('A') + Le16(0xDC00) + Le16(0)),
         "title=\xEF\xBF\xBD" "a | artist=A\xEF\xBF\xBD"},
        {"a descriptor past the object", Object(kExtendedContentId, Le16(2) + Descriptor("WM/Genre", 0, Utf16("Jazz")) +
                                                                       Le16(400) + "WM"),
         "genre=Jazz"},
        {"a count of 65535 with one descriptor", Object(kExtendedContentId, Le16(65535) + Descriptor("WM/Year", 0, Utf16("1999"))),
         "date=1999"},
    };
    for (const Case& c : cases)
    {
        bool recognised = false;
        const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(Asf(kSixtySeconds + kWma2 + c.objects), recognised);
        ASSERT_TRUE(recognised) << c.what;
        EXPECT_EQ(1u, info->GetAudioTrackCount()) << c.what;
        EXPECT_EQ(c.tags, Lines(info->FileTags())) << c.what;
        TagChecks::ExpectValidReports(*info, c.what);
    }

    // 65535 descriptors: the budget's first ones.
    bool recognised = false;
    const std::unique_ptr<CMediaInfo> info =
        TagChecks::Analyse(Asf(kSixtySeconds + kWma2 + Object(kExtendedContentId, many)), recognised);
    ASSERT_TRUE(recognised);
    EXPECT_EQ(TagBudget::kItems, info->FileTags().Size());
    TagChecks::ExpectValidReports(*info, "65535 descriptors");
}

// Each stream's language: its Extended Stream Properties' index into the
// Language List; an index past the list is none.
TEST(AsfTags, StreamLanguages)
{
    const std::string list = Object(kLanguageListId, Le16(2) + '\x06' + Utf16("fr") + '\x0C' + Utf16("en-us"));
    auto extended = [](uint16_t number, uint16_t language) {
        return Object(kExtendedStreamId, Le64(0) + Le64(0) + Le32(2000000) + std::string(28, '\0') + Le16(number) +
                                             Le16(language) + Le64(400000) + Le16(0) + Le16(0));
    };
    const std::string objects = kSixtySeconds + kWmv3 + kWma2 + AudioStream(3, 0x0161, 2, 44100, 16000) +
                                HeaderExtension(list + extended(1, 1) + extended(2, 0) + extended(3, 7));
    bool recognised = false;
    const std::unique_ptr<CMediaInfo> info = TagChecks::Analyse(Asf(objects), recognised);
    ASSERT_TRUE(recognised);
    ASSERT_EQ(2u, info->GetAudioTrackCount());
    EXPECT_EQ("en-us", info->VideoDetails().language);
    EXPECT_EQ("fr", info->AudioDetails(0)->language);
    EXPECT_EQ("", info->AudioDetails(1)->language);
}
