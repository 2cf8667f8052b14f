// The derived values and both report renderings, compared byte for byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <expat.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include "tests/TestFiles.h"
#include "tests/XmlCheck.h"
#include "app/FileNameEncoding.h"
#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/IntegrityText.h"
#include "report/Report.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

namespace
{
// The bitrate comes before the sample rate and both are uint32_t, so swapped arguments still
// compile. Track("AC3", 6, 384, 48000, 60) means 6 channels, 384 kbits/s, 48000 Hz and 60 seconds.
AudioTrack Track(const char* codec, uint16_t channels, uint32_t bitrate, uint32_t rate, uint32_t duration)
{
    AudioTrack t;
    // Zeroing first supplies the terminator: strncpy copies at most one byte less than the field
    // and writes no zero itself when the name fills that space.
    std::memset(&t, 0, sizeof t);
    std::strncpy(t.codec, codec, sizeof t.codec - 1);
    t.channels = channels;
    t.bitrate = bitrate;
    t.sampleRate = rate;
    t.duration = duration;
    return t;
}

// The track has to be added before it is set, because SetAudioTrack ignores an index that is not
// below the count. AddAudioTrack returns the index it has just made.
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

// Just a path for the expected reports to print; no test here creates the file. The test that
// needs a size on disk writes its own.
const wxFileName File("/films/essai.avi");

// Runs a block under an LC_ALL locale, restoring "C" after; false when the
// machine lacks the locale.
class LocaleScope
{
public:
    // For a name the machine lacks, setlocale returns null and leaves the current locale as it
    // was, so code that goes on without looking at ok may be running under the locale set before.
    explicit LocaleScope(const char* name) : ok(std::setlocale(LC_ALL, name) != nullptr) {}
    // This goes back to "C" and not to the locale found on entry, so scopes must not be nested:
    // the end of an inner one would leave the rest of the outer block in "C".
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
    // Two tracks exist, so index 2 is the first one past the end. Writes there must neither add a
    // track nor touch an existing one, and the reads below give an empty text or zero.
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
    // The cut leaves room for the terminator: 40 characters become 19 and 100 become 71, as fields
    // of 20 and 72 bytes would hold.
    EXPECT_EQ(19u, std::strlen(info.GetType()));
    EXPECT_EQ(71u, std::strlen(info.GetVideoCodec()));
}

TEST(DerivedValues, DurationTextFromZeroToTheLargestCount)
{
    EXPECT_EQ("0 h 0 min 0 s", CMediaInfo::DurationText(0));
    EXPECT_EQ("0 h 0 min 59 s", CMediaInfo::DurationText(59));
    EXPECT_EQ("1 h 2 min 5 s", CMediaInfo::DurationText(3725));
    // Hours do not roll over into days: 90061 is 25 times 3600, plus 61 seconds.
    EXPECT_EQ("25 h 1 min 1 s", CMediaInfo::DurationText(90061));
    // The largest 32-bit count: 1193046 hours take 4294965600 seconds, and the 1695 left over are
    // 28 minutes and 15 seconds.
    EXPECT_EQ("1193046 h 28 min 15 s", CMediaInfo::DurationText(4294967295u));
}

TEST(DerivedValues, AspectRatioBitsPerPixelFrameRateAndFileSize)
{
    // Bits per pixel are the bitrate times 1000, divided by width, height and frame rate: 1000000
    // / (720 * 576 * 25) is 0.0965, shown as 0.096. A kilobit of 1024 bits would give 0.099 and
    // fail. Values are rounded, not cut: 640x272 gives 0.2298, shown as 0.230.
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
        // A width the file does not give (an ASF side over 65535): no
        // ratio either.
        {0, 480, 25.0f, 1000, "0x480 (n/a)", "n/a"},
        {0, 0, 25.0f, 1000, "0x0 (n/a)", "n/a"},
        {720, 576, 0.0f, 0, "720x576 (1.25:1)", "n/a"},
    };
    for (const Video& c : cases)
    {
        CMediaInfo info;
        SetVideo(info, 1, c.w, c.h, c.fps, c.kbps, "");
        EXPECT_EQ(c.resolution, DerivedValues::Resolution(info));
        // The two texts fall back separately: the last row has a valid ratio but no frame rate, so
        // its resolution is complete while its quality is "n/a".
        EXPECT_EQ(c.bpp, DerivedValues::BitsPerPixel(info)) << c.resolution;
    }

    CMediaInfo info;
    info.SetFrameRate(23.976f);
    EXPECT_EQ("23.976 fps", DerivedValues::FrameRate(info));
    info.SetFrameRate(1.0f / 0.0f);  // an AVI with 0 microseconds per frame
    EXPECT_EQ("n/a", DerivedValues::FrameRate(info));

    // One Mo is 1048576 bytes here, so 1536 bytes are 0.00146 Mo, shown as 0.001.
    EXPECT_EQ("1.000 Mo", DerivedValues::FileSize(1048576));
    EXPECT_EQ("0.001 Mo", DerivedValues::FileSize(1536));
    EXPECT_EQ("n/a", DerivedValues::FileSize(0));
    // This size no longer fits a signed 32-bit integer, and the next one does not fit an unsigned
    // one either, so a narrowed size anywhere in the calculation would show up here.
    EXPECT_EQ("3072.000 Mo", DerivedValues::FileSize(3221225472LL));
    EXPECT_EQ("5120.000 Mo", DerivedValues::FileSize(5368709120LL));
}

TEST(DerivedValues, DecimalPointIgnoresTheLocale)
{
    LocaleScope french("fr_FR.UTF-8");
    // French writes a decimal comma, so a plain printf would give "25,000 fps". Without that
    // locale the checks would run under the old one and pass without proving anything, hence the
    // skip.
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
    // The literals are split after \xA9 where the next letter is a hexadecimal digit, as in
    // "Dur\xC3\xA9" "e": unsplit, the e would be read as part of the escape. The report ends
    // without a line end after the subtitle count.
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
    // An empty type keeps its label and the space after it. Missing video and missing audio are
    // each replaced by a sentence, so the reader can tell that the section was not forgotten.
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
    // npos is the largest size_t value. Once the third heading is known to be found, the two
    // comparisons below also fail if the first or second is missing.
    ASSERT_NE(std::string::npos, three);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    // Track blocks follow each other directly: the bitrate line of one is followed by the heading
    // of the next, with no blank line between.
    EXPECT_NE(std::string::npos, report.find("\tCodec audio : B\r\n\tBitrate : 2 kbits/s\r\n- Piste 3"));
}

TEST(TextReport, LabelsInTheLocaleCharacterSetAndUtf8InTheCLocale)
{
    CMediaInfo info;
    info.SetType("AVI Video");
    // The record holds the codec name in ISO 8859-1, with one byte E9 for the accented letter. The
    // report converts it like its own labels: C3 A9 in a UTF-8 locale, E9 unchanged in
    // fr_FR.ISO-8859-1.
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
        // A missing locale counts as a failure here, not a skip, and the loop goes on so that the
        // remaining locales are still checked.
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
    // Markup characters in a codec name are escaped, and its ISO 8859-1 byte becomes UTF-8. In the
    // last track a sample rate of 0 prints "n/a", while a bitrate of 0 still prints "0 kbits/s".
    // Unlike the text report, the element ends with a line end.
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
              "\t\t<frequence>n/a</frequence>\r\n"
              "\t\t<codec>D\xC3\xA9veloppement (0xFFFF)</codec>\r\n"
              "\t\t<bitrate>0 kbits/s</bitrate>\r\n"
              "\t</audio>\r\n"
              "\t<sous-titres>1</sous-titres>\r\n"
              "</fichier>\r\n",
              xml);
    // The comparison above shows the exact bytes; this shows that a parser accepts them as they
    // stand, a single root element without a prolog.
    EXPECT_EQ("", XmlError(xml));
}

TEST(XmlReport, EmptyRecordHasNoVideoOrAudioElement)
{
    CMediaInfo info;
    info.SetType("OGG Audio");
    // Where the text report writes a sentence, the XML leaves the element out. The subtitle count
    // stays, even at 0.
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
    // XML 1.0 forbids the byte 01 even as a character reference, so it is replaced by a question
    // mark. The byte 85 is read as ISO 8859-1 and is allowed, so it becomes C2 85.
    info.SetType("AVI\x01Video\x85");
    SetVideo(info, 1, 1, 1, 1.0f, 1, "Inconnu (4CC : \x01\x02\x1F\x7F)");
    // Decoding is decided sequence by sequence, not for the whole path: in the last row the four
    // valid UTF-8 bytes stay as they are, while FF and FE after them are each read as ISO 8859-1
    // and become C3 BF and C3 BE.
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
            // The prolog names no encoding, so the parser has to take the text as UTF-8, and a
            // stray byte above 7F would be an error in each of the three locales.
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
    // wxConvFileName is a global of the toolkit. Running the same checks under two converters
    // shows that the reports do not depend on it.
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
                // Finding the text at position 0 means that the path's bytes come out unconverted,
                // even a lone E9 in a UTF-8 locale. The rest of the text report follows the
                // locale, the path does not.
                EXPECT_EQ(0u, TextReport(name, info).find(std::string("Fichier : ") + path + "\r\n"));
                // XML must be valid UTF-8, so the lone E9 is converted there. The first path has
                // no such byte, only C3 A9, and is expected unchanged.
                const std::string nom = std::strchr(path, '\xE9') != nullptr ? "/tmp/caf\xC3\xA9.mp3" : path;
                EXPECT_NE(std::string::npos, XmlReport(name, info).find("<nom>" + nom + "</nom>"));
            }
        }
    }
    // Later tests share this global, so the converter found at the start is put back. The EXPECT
    // checks above do not leave the function when they fail, so this line is still reached.
    wxConvFileName = installed;
}

TEST(IntegrityText, EachFaultAndTheirCombination)
{
    // The marks are plain function pointers, which the lambdas in the table convert to because
    // they capture nothing.
    const auto describe = [](void (*mark)(Integrity&), int64_t length) {
        Integrity integrity;
        mark(integrity);
        const wxString line = IntegrityText::Describe(integrity, length);
        // The scoped buffer may point into the string instead of owning a copy, so the wxString
        // has to stay a named variable until the bytes have been copied out.
        const wxScopedCharBuffer utf8 = line.utf8_str();
        return std::string(utf8.data(), utf8.length());
    };
    // The share is taken of the whole file as it should have been, present plus missing: 136 /
    // (1000 + 136) is 11.97 %, shown as 12. One byte missing from a million would round to 0, so
    // it reads "moins de 1 %". A cut or damage of 0 bytes is still reported, without an amount.
    const struct
    {
        void (*mark)(Integrity&);
        int64_t length;
        const char* line;
    } cases[] = {
        {[](Integrity&) {}, 1000, ""},
        {[](Integrity& i) { i.MarkCut(136); }, 1000,
         "fichier tronqu\xC3\xA9 (12 % manquant), dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie pr\xC3\xA9sente"},
        {[](Integrity& i) { i.MarkCut(1); }, 1000000,
         "fichier tronqu\xC3\xA9 (moins de 1 % manquant), dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie pr\xC3\xA9sente"},
        // The length unknown: the bytes missing instead of a share.
        {[](Integrity& i) { i.MarkCut(3 << 20); }, -1,
         "fichier tronqu\xC3\xA9 (3.000 Mo manquants), dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie pr\xC3\xA9sente"},
        {[](Integrity& i) { i.MarkCut(0); }, 1000,
         "fichier tronqu\xC3\xA9, dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie pr\xC3\xA9sente"},
        // Durations that the headers declare for the whole file.
        {[](Integrity& i) {
             // The second mark changes just the end of the cut clause, from durations computed on
             // the part present to durations taken from the headers. The share is the same as
             // without it.
             i.MarkCut(136);
             i.MarkDurationsFromHeaders();
         },
         1000, "fichier tronqu\xC3\xA9 (12 % manquant), dur\xC3\xA9" "es selon les en-t\xC3\xAA" "tes"},
        {[](Integrity& i) { i.MarkDamaged(1536); }, 1000, "fichier endommag\xC3\xA9 (1.500 Ko ignor\xC3\xA9s)"},
        {[](Integrity& i) { i.MarkDamaged(0); }, 1000, "fichier endommag\xC3\xA9"},
        {[](Integrity& i) { i.MarkJunkAfter(2 << 20); }, 1000,
         "donn\xC3\xA9" "es sans m\xC3\xA9" "dia \xC3\xA0 la fin (2.000 Mo), non compt\xC3\xA9" "es dans les d\xC3\xA9" "bits"},
        {[](Integrity& i) { i.MarkNoStream(); }, 5, "aucun flux exploitable"},
        {[](Integrity& i) { i.MarkInterrupted(); }, 1000,
         "analyse interrompue, dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie lue"},
        // Several at once, in one line, in a fixed order.
        {[](Integrity& i) {
             // The marks are set in another order than the line prints them, so the expected text
             // shows that the order belongs to Describe and not to the calls.
             i.MarkInterrupted();
             i.MarkJunkAfter(10);
             i.MarkDamaged(512);
             i.MarkNoStream();
         },
         1000,
         "aucun flux exploitable; fichier endommag\xC3\xA9 (512 octets ignor\xC3\xA9s); donn\xC3\xA9" "es sans m\xC3\xA9"
         "dia \xC3\xA0 la fin (10 octets), non compt\xC3\xA9" "es dans les d\xC3\xA9" "bits; analyse interrompue, "
         "dur\xC3\xA9" "es calcul\xC3\xA9" "es sur la partie lue"},
        // No durations to speak of where no stream is usable.
        {[](Integrity& i) {
             i.MarkNoStream();
             // 500 bytes missing beside 500 present make 50 %; a share of the present length alone
             // would read 100 %.
             i.MarkCut(500);
         },
         500, "aucun flux exploitable; fichier tronqu\xC3\xA9 (50 % manquant)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, describe(c.mark, c.length));
}

TEST(IntegrityText, ByteCountsInTheReportsSizeStyle)
{
    // Below 1024 the count is a whole number of bytes, and 1 alone takes the singular; 0 is
    // plural.
    EXPECT_EQ("0 octets", IntegrityText::ByteCount(0));
    EXPECT_EQ("1 octet", IntegrityText::ByteCount(1));
    EXPECT_EQ("1023 octets", IntegrityText::ByteCount(1023));
    EXPECT_EQ("1.000 Ko", IntegrityText::ByteCount(1024));
    // 1048575 / 1024 is 1023.99902, which still prints as 1023.999, so the last value before the
    // change of unit does not show as 1024.000 Ko.
    EXPECT_EQ("1023.999 Ko", IntegrityText::ByteCount(1024 * 1024 - 1));
    EXPECT_EQ("1.000 Mo", IntegrityText::ByteCount(1024 * 1024));
    // Mo is the largest unit, so 100 times 2 to the power 30 stays at 102400 Mo. The ull suffix is
    // needed because the shift would overflow an int.
    EXPECT_EQ("102400.000 Mo", IntegrityText::ByteCount(100ull << 30));
}

TEST(TextReport, IntegrityLineAfterTheTypeInEveryCharacterSet)
{
    // A real file of 880 bytes, 120 bytes short of what it declares.
    const std::string path = ::testing::TempDir() + "vimetra-cut.ogg";
    {
        // The record is not given a length here, so the 12 % has to come from the size on disk:
        // 120 / (880 + 120). The file is closed before any report runs, so that all 880 bytes are
        // there to be counted.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        const std::string bytes(880, '\0');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const wxFileName name(FileNameEncoding::FromBytes(path.c_str()));
    CMediaInfo info;
    info.SetType("OGG Audio");
    info.GetIntegrity().MarkCut(120);
    info.GetIntegrity().MarkJunkAfter(2 << 20);
    const struct
    {
        const char* locale;
        const char* line;
    } cases[] = {
        {"C.UTF-8", "Int\xC3\xA9grit\xC3\xA9 : fichier tronqu\xC3\xA9 (12 % manquant), dur\xC3\xA9" "es calcul\xC3\xA9"
                    "es sur la partie pr\xC3\xA9sente; donn\xC3\xA9" "es sans m\xC3\xA9" "dia \xC3\xA0 la fin "
                    "(2.000 Mo), non compt\xC3\xA9" "es dans les d\xC3\xA9" "bits\r\n"},
        {"fr_FR.ISO-8859-1", "Int\xE9grit\xE9 : fichier tronqu\xE9 (12 % manquant), dur\xE9" "es calcul\xE9"
                             "es sur la partie pr\xE9sente; donn\xE9" "es sans m\xE9" "dia \xE0 la fin "
                             "(2.000 Mo), non compt\xE9" "es dans les d\xE9" "bits\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        LocaleScope scope(c.locale);
        if (!scope.ok)
        {
            ADD_FAILURE() << "locale " << c.locale << " is not installed (scripts/install-deps makes it)";
            continue;
        }
        const std::string report = TextReport(name, info);
        const std::string head = "Fichier : " + path + "\r\nType : OGG Audio\r\n";
        // The 10 extra characters are the blank line's "\r\n" and "Il n'y a". They prove that the
        // integrity line is followed at once by the blank line and the video section, in both
        // character sets.
        EXPECT_EQ(head + c.line + "\r\nIl n'y a", report.substr(0, head.size() + std::strlen(c.line) + 10));
    }

    // XML: the same text, UTF-8 and escaped, right after the type.
    const std::string xml = XmlReport(name, info);
    EXPECT_EQ("", XmlError(xml));
    EXPECT_NE(std::string::npos,
              xml.find("\t<type>OGG Audio</type>\r\n\t<integrite>fichier tronqu\xC3\xA9 (12 % manquant), "));
    std::remove(path.c_str());

    // A whole record prints neither.
    CMediaInfo whole;
    // "grit" is the plain ASCII part of the label, so the search does not depend on how the
    // accented letters around it are encoded. The file is already removed by now; a whole record
    // needs no share of its size.
    EXPECT_EQ(std::string::npos, TextReport(name, whole).find("grit"));
    EXPECT_EQ(std::string::npos, XmlReport(name, whole).find("integrite"));
}

TEST(XmlReport, CarriageReturnInANameReadsBackAsItself)
{
    CMediaInfo info;
    const std::string xml = XmlReport(wxFileName(FileNameEncoding::FromBytes("/tmp/a\rb\nc.mp3")), info);
    // A parser turns a literal carriage return into a line feed, so it has to be written as the
    // reference &#13; to survive. The line feed needs no such help and stays as it is.
    EXPECT_NE(std::string::npos, xml.find("<nom>/tmp/a&#13;b\nc.mp3</nom>"));
    // What a parser reads back: the name's own bytes, line ends untouched.
    std::string nom;
    bool inName = false;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    // Expat hands its callbacks a single void pointer, so the lambdas cannot capture and reach
    // both variables through this struct. It must live until parsing is over.
    struct State
    {
        std::string* nom;
        bool* inName;
    } state{&nom, &inName};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char**) {
            *static_cast<State*>(data)->inName = std::strcmp(name, "nom") == 0;
        },
        [](void* data, const XML_Char*) { *static_cast<State*>(data)->inName = false; });
    // Expat may deliver one element's text in several pieces, for instance around a character
    // reference, so the text is appended and not assigned. The length matters because the piece is
    // not zero-terminated.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        State* s = static_cast<State*>(data);
        if (*s->inName)
            s->nom->append(text, static_cast<size_t>(length));
    });
    // The final 1 marks this as the last piece of input, so a document left open would also be
    // reported as an error.
    ASSERT_EQ(XML_STATUS_OK, XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1));
    XML_ParserFree(parser);
    EXPECT_EQ("/tmp/a\rb\nc.mp3", nom);
}

// The dispatcher writes one report and nothing around it: no prolog, root or
// separator; an unknown mode writes nothing.
TEST(Report, DispatcherWritesOneRecordOfTheModeChosen)
{
    CMediaInfo* raw = nullptr;
    const std::string path = TestFiles::Data("mp3/l3-cbr128-stereo-bare.mp3");
    ASSERT_TRUE(TestFiles::Analyse(path, raw));
    // The record comes back through a raw pointer and is owned here from this point on, so that a
    // failed assertion further down still frees it.
    const std::unique_ptr<CMediaInfo> info(raw);
    const wxFileName name(FileNameEncoding::FromBytes(path.c_str()));
    const std::string dir = TestFiles::TempDir();
    const struct
    {
        unsigned char mode;
        std::string expected;
    } cases[] = {
        {ReportText, TextReport(name, *info)},
        {ReportXml, XmlReport(name, *info)},
        {2, ""},
    };
    for (const auto& c : cases)
    {
        const std::string out = dir + "/report-" + std::to_string(c.mode);
        {
            wxFile file(wxString::FromUTF8(out.c_str()), wxFile::write);
            ASSERT_TRUE(file.IsOpened());
            // The unknown mode 2 is no error: the call still returns true and the file stays
            // empty.
            EXPECT_TRUE(WriteReport(file, c.mode, name, *info));
        }
        // This is read outside the inner block, after the wxFile has been closed by its
        // destructor. The mode is cast to int because an unsigned char would be printed as a
        // character.
        EXPECT_EQ(c.expected, TestFiles::ReadFile(out)) << int(c.mode);
    }
}
