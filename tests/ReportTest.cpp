// The derived values and both report renderings, compared byte for byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include <wx/filename.h>
#include <wx/strconv.h>

#include "tests/XmlCheck.h"
#include "app/FileNameEncoding.h"
#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

namespace
{
AudioTrack Track(const char* codec, uint16_t channels, uint32_t bitrate, uint32_t rate, uint32_t duration)
{
    AudioTrack t;
    std::memset(&t, 0, sizeof t);
    std::strncpy(t.codec, codec, sizeof t.codec - 1);
    t.channels = channels;
    t.bitrate = bitrate;
    t.sampleRate = rate;
    t.duration = duration;
    return t;
}

void AddTrack(CMediaInfo& info, const AudioTrack& track)
{
    info.SetAudioTrack(info.AddAudioTrack(), track);
}

void SetVideo(CMediaInfo& info, uint32_t duration, uint32_t w, uint32_t h, float fps, uint32_t kbps,
              const char* codec)
{
    info.SetDuration(duration);
    info.SetWidth(w);
    info.SetHeight(h);
    info.SetFrameRate(fps);
    info.SetVideoBitrate(kbps);
    info.SetVideoCodec(codec);
}

const wxFileName File("/films/essai.avi");

// Runs a block under an LC_ALL locale, restoring "C" after; false when the
// machine lacks the locale.
class LocaleScope
{
public:
    explicit LocaleScope(const char* name) : ok(std::setlocale(LC_ALL, name) != nullptr) {}
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    const bool ok;
};
}

TEST(Record, FreshRecordAndTrackIndexes)
{
    CMediaInfo info;
    EXPECT_STREQ("", info.GetType());
    EXPECT_STREQ("", info.GetVideoCodec());
    EXPECT_EQ(0u, info.GetDuration());
    EXPECT_EQ(0.0f, info.GetFrameRate());
    EXPECT_EQ(0u, info.GetAudioTrackCount());
    EXPECT_EQ(0u, info.AddAudioTrack());
    EXPECT_EQ(1u, info.AddAudioTrack());
    EXPECT_STREQ("", info.GetAudioCodec(1));
    EXPECT_EQ(0u, info.GetAudioSampleRate(1));

    info.SetAudioTrack(1, Track("AC3", 6, 384, 48000, 60));
    info.SetAudioTrack(2, Track("X", 1, 1, 1, 1));  // out of range: ignored
    info.SetAudioTrackDuration(2, 99);
    EXPECT_EQ(2u, info.GetAudioTrackCount());
    EXPECT_STREQ("AC3", info.GetAudioCodec(1));
    EXPECT_STREQ("", info.GetAudioCodec(2));
    EXPECT_EQ(0u, info.GetAudioSampleRate(2));
    EXPECT_EQ(0u, info.GetAudioChannels(2));
    EXPECT_EQ(0u, info.GetAudioDuration(2));
}

TEST(Record, TextsAreCutToTheirFields)
{
    CMediaInfo info;
    info.SetType(std::string(40, 't').c_str());
    info.SetVideoCodec(std::string(100, 'v').c_str());
    EXPECT_EQ(19u, std::strlen(info.GetType()));
    EXPECT_EQ(71u, std::strlen(info.GetVideoCodec()));
}

TEST(DerivedValues, DurationTextFromZeroToTheLargestCount)
{
    EXPECT_EQ("0 h 0 min 0 s", CMediaInfo::DurationText(0));
    EXPECT_EQ("0 h 0 min 59 s", CMediaInfo::DurationText(59));
    EXPECT_EQ("1 h 2 min 5 s", CMediaInfo::DurationText(3725));
    EXPECT_EQ("25 h 1 min 1 s", CMediaInfo::DurationText(90061));
    EXPECT_EQ("1193046 h 28 min 15 s", CMediaInfo::DurationText(4294967295u));
}

TEST(DerivedValues, AspectRatioBitsPerPixelFrameRateAndFileSize)
{
    struct Video
    {
        uint32_t w, h;
        float fps;
        uint32_t kbps;
        const char* resolution;
        const char* bpp;
    } cases[] = {
        {720, 576, 25.0f, 1000, "720x576 (1.25:1)", "0.096 bits/px"},
        {1920, 1080, 25.0f, 1000, "1920x1080 (1.78:1)", "0.019 bits/px"},
        {640, 272, 25.0f, 1000, "640x272 (2.35:1)", "0.230 bits/px"},
        {640, 480, 25.0f, 1000, "640x480 (1.33:1)", "0.130 bits/px"},
        {720, 304, 23.976f, 1200, "720x304 (2.37:1)", "0.229 bits/px"},
        // Division by zero in floating point: a fixed text, never inf/nan.
        {720, 0, 25.0f, 1000, "720x0 (n/a)", "n/a"},
        {0, 0, 25.0f, 1000, "0x0 (n/a)", "n/a"},
        {720, 576, 0.0f, 0, "720x576 (1.25:1)", "n/a"},
    };
    for (const Video& c : cases)
    {
        CMediaInfo info;
        SetVideo(info, 1, c.w, c.h, c.fps, c.kbps, "");
        EXPECT_EQ(c.resolution, DerivedValues::Resolution(info));
        EXPECT_EQ(c.bpp, DerivedValues::BitsPerPixel(info)) << c.resolution;
    }

    CMediaInfo info;
    info.SetFrameRate(23.976f);
    EXPECT_EQ("23.976 fps", DerivedValues::FrameRate(info));
    info.SetFrameRate(1.0f / 0.0f);  // an AVI with 0 microseconds per frame
    EXPECT_EQ("n/a", DerivedValues::FrameRate(info));

    EXPECT_EQ("1.000 Mo", DerivedValues::FileSize(1048576));
    EXPECT_EQ("0.001 Mo", DerivedValues::FileSize(1536));
    EXPECT_EQ("n/a", DerivedValues::FileSize(0));
    EXPECT_EQ("3072.000 Mo", DerivedValues::FileSize(3221225472LL));
    EXPECT_EQ("5120.000 Mo", DerivedValues::FileSize(5368709120LL));
}

TEST(DerivedValues, DecimalPointIgnoresTheLocale)
{
    LocaleScope french("fr_FR.UTF-8");
    if (!french.ok)
        GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
    CMediaInfo info;
    SetVideo(info, 1, 720, 576, 25.0f, 1000, "");
    EXPECT_EQ("25.000 fps", DerivedValues::FrameRate(info));
    EXPECT_EQ("720x576 (1.25:1)", DerivedValues::Resolution(info));
}

TEST(TextReport, AudioOnlyFile)
{
    LocaleScope utf8("C.UTF-8");
    CMediaInfo info;
    info.SetType("MPEG Audio");
    AddTrack(info, Track("MPEG1 Layer 3", 2, 128, 44100, 261));
    EXPECT_EQ("Fichier : /films/essai.avi\r\n"
              "Type : MPEG Audio\r\n"
              "\r\n"
              "Il n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n"
              "\r\n"
              "Audio : \r\n"
              "- Piste 1 : \r\n"
              "\tDur\xC3\xA9" "e : 0 h 4 min 21 s\r\n"
              "\tNombre de canaux : 2\r\n"
              "\tFr\xC3\xA9quence : 44100 Hz\r\n"
              "\tCodec audio : MPEG1 Layer 3\r\n"
              "\tBitrate : 128 kbits/s\r\n"
              "\r\n"
              "Nombre de pistes sous-titres : 0",
              TextReport(File, info));
}

TEST(TextReport, VideoWithoutAudioAndEmptyRecord)
{
    LocaleScope utf8("C.UTF-8");
    CMediaInfo movie;
    movie.SetType("OGG Movie");
    SetVideo(movie, 5400, 720, 576, 25.0f, 1000, "XviD (4CC : XVID)");
    movie.subtitleCount = 2;
    EXPECT_EQ("Fichier : /films/essai.avi\r\n"
              "Type : OGG Movie\r\n"
              "\r\n"
              "Video : \r\n"
              "\tDur\xC3\xA9" "e : 1 h 30 min 0 s\r\n"
              "\tR\xC3\xA9solution : 720x576 (1.25:1)\r\n"
              "\tFramerate : 25.000 fps\r\n"
              "\tCodec vid\xC3\xA9o : XviD (4CC : XVID)\r\n"
              "\tBitrate : 1000 kbits/s\r\n"
              "\tQualit\xC3\xA9 : 0.096 bits/px\r\n"
              "\r\n"
              "Il n'y a pas de bande son dans ce fichier.\r\n"
              "\r\n"
              "Nombre de pistes sous-titres : 2",
              TextReport(File, movie));

    CMediaInfo empty;
    EXPECT_EQ("Fichier : /films/essai.avi\r\n"
              "Type : \r\n"
              "\r\n"
              "Il n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n"
              "\r\n"
              "Il n'y a pas de bande son dans ce fichier.\r\n"
              "\r\n"
              "Nombre de pistes sous-titres : 0",
              TextReport(File, empty));
}

TEST(TextReport, TracksAreNumberedInEntryOrder)
{
    CMediaInfo info;
    AddTrack(info, Track("A", 1, 1, 1, 1));
    AddTrack(info, Track("B", 2, 2, 2, 2));
    AddTrack(info, Track("C", 3, 3, 3, 3));
    const std::string report = TextReport(File, info);
    const size_t one = report.find("- Piste 1 : \r\n\tDur");
    const size_t two = report.find("- Piste 2 : \r\n\tDur");
    const size_t three = report.find("- Piste 3 : \r\n\tDur");
    ASSERT_NE(std::string::npos, three);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_NE(std::string::npos, report.find("\tCodec audio : B\r\n\tBitrate : 2 kbits/s\r\n- Piste 3"));
}

TEST(TextReport, LabelsInTheLocaleCharacterSetAndUtf8InTheCLocale)
{
    CMediaInfo info;
    info.SetType("AVI Video");
    AddTrack(info, Track("D\xE9veloppement (0xFFFF)", 2, 0, 0, 0));

    struct Case
    {
        const char* locale;
        const char* label;  // "Durée" as the locale writes it
        const char* codec;
    } cases[] = {
        {"C.UTF-8", "Dur\xC3\xA9" "e :", "D\xC3\xA9veloppement (0xFFFF)"},
        {"fr_FR.UTF-8", "Dur\xC3\xA9" "e :", "D\xC3\xA9veloppement (0xFFFF)"},
        {"fr_FR.ISO-8859-1", "Dur\xE9" "e :", "D\xE9veloppement (0xFFFF)"},
        // The C and POSIX locales name no character set: UTF-8 there.
        {"C", "Dur\xC3\xA9" "e :", "D\xC3\xA9veloppement (0xFFFF)"},
        {"POSIX", "Dur\xC3\xA9" "e :", "D\xC3\xA9veloppement (0xFFFF)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        LocaleScope scope(c.locale);
        if (!scope.ok)
        {
            ADD_FAILURE() << "locale " << c.locale << " is not installed (scripts/install-deps makes it)";
            continue;
        }
        const std::string report = TextReport(File, info);
        EXPECT_NE(std::string::npos, report.find(std::string("\t") + c.label + " 0 h 0 min 0 s\r\n"));
        EXPECT_NE(std::string::npos, report.find(std::string("\tCodec audio : ") + c.codec + "\r\n"));
        EXPECT_NE(std::string::npos, report.find("Nombre de pistes sous-titres : 0"));
    }
}

TEST(XmlReport, WholeElement)
{
    CMediaInfo info;
    info.SetType("OGG Movie");
    SetVideo(info, 3725, 640, 480, 25.0f, 1000, "XviD (4CC : XVID)");
    AddTrack(info, Track("AC3 (0x2000)", 6, 384, 48000, 3725));
    AddTrack(info, Track("Lernout & Hauspie <x> (0x0022)", 1, 8, 8000, 10));
    AddTrack(info, Track("D\xE9veloppement (0xFFFF)", 2, 0, 0, 0));
    info.subtitleCount = 1;
    const std::string xml = XmlReport(File, info);
    EXPECT_EQ("<fichier>\r\n"
              "\t<nom>/films/essai.avi</nom>\r\n"
              "\t<type>OGG Movie</type>\r\n"
              "\t<video>\r\n"
              "\t\t<duree>1 h 2 min 5 s</duree>\r\n"
              "\t\t<resolution>640x480 (1.33:1)</resolution>\r\n"
              "\t\t<framerate>25.000 fps</framerate>\r\n"
              "\t\t<codec>XviD (4CC : XVID)</codec>\r\n"
              "\t\t<bitrate>1000 kbits/s</bitrate>\r\n"
              "\t\t<qualite>0.130 bits/px</qualite>\r\n"
              "\t</video>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>1 h 2 min 5 s</duree>\r\n"
              "\t\t<canaux>6</canaux>\r\n"
              "\t\t<frequence>48000 Hz</frequence>\r\n"
              "\t\t<codec>AC3 (0x2000)</codec>\r\n"
              "\t\t<bitrate>384 kbits/s</bitrate>\r\n"
              "\t</audio>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>0 h 0 min 10 s</duree>\r\n"
              "\t\t<canaux>1</canaux>\r\n"
              "\t\t<frequence>8000 Hz</frequence>\r\n"
              "\t\t<codec>Lernout &amp; Hauspie &lt;x&gt; (0x0022)</codec>\r\n"
              "\t\t<bitrate>8 kbits/s</bitrate>\r\n"
              "\t</audio>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>0 h 0 min 0 s</duree>\r\n"
              "\t\t<canaux>2</canaux>\r\n"
              "\t\t<frequence>0 Hz</frequence>\r\n"
              "\t\t<codec>D\xC3\xA9veloppement (0xFFFF)</codec>\r\n"
              "\t\t<bitrate>0 kbits/s</bitrate>\r\n"
              "\t</audio>\r\n"
              "\t<sous-titres>1</sous-titres>\r\n"
              "</fichier>\r\n",
              xml);
    EXPECT_EQ("", XmlError(xml));
}

TEST(XmlReport, EmptyRecordHasNoVideoOrAudioElement)
{
    CMediaInfo info;
    info.SetType("OGG Audio");
    EXPECT_EQ("<fichier>\r\n"
              "\t<nom>/films/essai.avi</nom>\r\n"
              "\t<type>OGG Audio</type>\r\n"
              "\t<sous-titres>0</sous-titres>\r\n"
              "</fichier>\r\n",
              XmlReport(File, info));
}

TEST(XmlReport, AlwaysWellFormedUtf8)
{
    // A four-character code with control bytes, C1 controls from ISO
    // 8859-1, and paths that are not valid UTF-8, in every locale.
    CMediaInfo info;
    info.SetType("AVI\x01Video\x85");
    SetVideo(info, 1, 1, 1, 1.0f, 1, "Inconnu (4CC : \x01\x02\x1F\x7F)");
    const struct
    {
        const char* path;
        const char* nom;
    } paths[] = {
        {"/tmp/caf\xC3\xA9.mp3", "/tmp/caf\xC3\xA9.mp3"},
        {"/tmp/caf\xE9.mp3", "/tmp/caf\xC3\xA9.mp3"},  // a Latin-1 byte reads as ISO 8859-1
        {"/tmp/a&b<c>\x01.mp3", "/tmp/a&amp;b&lt;c&gt;?.mp3"},
        {"/tmp/\xF0\x9F\x8E\xAC\xFF\xFE.mp3", "/tmp/\xF0\x9F\x8E\xAC\xC3\xBF\xC3\xBE.mp3"},
    };
    for (const char* locale : {"C", "C.UTF-8", "fr_FR.ISO-8859-1"})
    {
        LocaleScope scope(locale);
        for (const auto& p : paths)
        {
            SCOPED_TRACE(std::string(locale) + " " + p.path);
            const std::string xml = XmlReport(wxFileName(FileNameEncoding::FromBytes(p.path)), info);
            EXPECT_EQ("", XmlError("<?xml version=\"1.0\"?>\n" + xml));
            EXPECT_NE(std::string::npos, xml.find(std::string("<nom>") + p.nom + "</nom>"));
            EXPECT_NE(std::string::npos, xml.find("<type>AVI?Video\xC2\x85</type>"));
            EXPECT_NE(std::string::npos, xml.find("<codec>Inconnu (4CC : ???\x7F)</codec>"));
        }
    }
}

TEST(TextReport, PathIsWrittenAsTheFileSystemHasIt)
{
    CMediaInfo info;
    // Whatever converter the toolkit holds for file names: the reports use
    // their own, not one that the caller may or may not have installed.
    wxMBConv* const installed = wxConvFileName;
    for (wxMBConv* toolkit : {installed, static_cast<wxMBConv*>(&wxConvLibc)})
    {
        wxConvFileName = toolkit;
        for (const char* locale : {"C", "C.UTF-8"})
        {
            LocaleScope scope(locale);
            for (const char* path : {"/tmp/caf\xC3\xA9.mp3", "/tmp/caf\xE9.mp3"})
            {
                SCOPED_TRACE(std::string(locale) + " " + path);
                const wxFileName name(FileNameEncoding::FromBytes(path));
                EXPECT_EQ(0u, TextReport(name, info).find(std::string("Fichier : ") + path + "\r\n"));
                const std::string nom = std::strchr(path, '\xE9') != nullptr ? "/tmp/caf\xC3\xA9.mp3" : path;
                EXPECT_NE(std::string::npos, XmlReport(name, info).find("<nom>" + nom + "</nom>"));
            }
        }
    }
    wxConvFileName = installed;
}
