// Tags read from real tagged files of each container, as the analysers fill
// them while they read the headers: the values ffprobe and mediainfo show
// (tests/data/make-*.sh made the files), and the reports that print them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include "formats/CAnalyser.h"
#include "formats/tags/TagText.h"
#include "fuzz/FuzzInput.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"
#include "model/TagList.h"
#include "report/ReportWriter.h"
#include "tests/ByteString.h"
#include "tests/TestFiles.h"

namespace
{
std::string Lines(const TagList& tags)
{
    std::string out;
    for (const TagList::Entry& e : tags.Entries())
        out += e.first + "=" + e.second + "\n";
    return out;
}

struct Read
{
    std::string tags;
    std::vector<std::string> languages;  // one per audio track
    std::vector<std::string> titles;
};

Read ReadFixture(const std::string& name)
{
    CMediaInfo* raw = nullptr;
    EXPECT_TRUE(TestFiles::Analyse(TestFiles::Data(name), raw)) << name;
    const std::unique_ptr<CMediaInfo> info(raw);
    Read read{Lines(info->FileTags()), {}, {}};
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
    {
        read.languages.push_back(info->AudioDetails(i)->language);
        read.titles.push_back(info->AudioDetails(i)->title);
    }
    return read;
}

Read ReadBytes(const std::string& bytes)
{
    MemorySource source(bytes);
    CAnalyser analyser;
    analyser.AnalyseSource(source);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    return Read{Lines(info->FileTags()), {}, {}};
}
}

// Where ffprobe and mediainfo disagree, the format's document rules: an
// ID3v1 text is ISO 8859-1 (mediainfo; ffprobe copies the byte "é" as it
// is, no UTF-8); a second ID3v2 tag adds only what the first lacks
// (ffprobe; mediainfo takes the second's title); a key given twice keeps
// both values (ffprobe joins them with ";").
TEST(TaggedFiles, TagsOfEachContainer)
{
    const std::string lame = "encoder=LAME 64bits version 3.100 (http://lame.sf.net)\n";
    struct Case
    {
        const char* file;
        std::string tags;
        std::vector<std::string> languages;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        // ID3v2.3, UTF-16: numbers with their totals as written, genre
        // "(17)" by name, TXXX under its description, the cover left out.
        {"mp3/tags-id3v23-utf16.mp3",
         "comment=Un commentaire\nalbum=Chansons\ncomposer=Chloé\ngenre=Rock\ntitle=Été à Noël\nTLEN=1500\n"
         "artist=Anna\nalbumartist=Divers\ndisc=01/02\ntrack=03/12\n" + lame + "HUMEUR=calme\ndate=2001\n",
         {""}, {""}},
        // ID3v2.4 in UTF-8 over lame's ID3v1.1, whose keys it holds.
        {"mp3/tags-id3v24-utf8-id3v1.mp3",
         "comment=Commentaire v1\nalbum=Album v1\ngenre=Musique de chambre\ndate=1999\ntitle=Ünïcödé\nTLEN=1500\n"
         "artist=Artiste v1\ntrack=7\n" + lame,
         {""}, {""}},
        {"mp3/tags-id3v1-only.mp3", "title=Café\nartist=Artiste\ntrack=5\ngenre=Rock\n", {""}, {""}},
        {"mp3/two-id3v2-tags.mp3", lame + "title=First\nTLEN=1500\n", {""}, {""}},
        {"aac/lc-mono-22050-id3.aac", "title=Essai\n", {""}, {""}},
        // FLAC: the comments, then the ID3v2 tag's keys that they lack.
        {"flac/tags-s16-mono-8000.flac",
         "title=Été\nartist=Anna\nartist=Chloé\nalbum=Chansons\ntrack=4\ndate=2003\nLANGUAGE=fre\ngenre=Chanson\n"
         "encoder=reference libFLAC 1.4.2 20221022\n",
         {""}, {""}},
        {"flac/id3v2-s16-mono-8000.flac", "encoder=reference libFLAC 1.4.2 20221022\ntitle=Tone\n", {""}, {""}},
        // Ogg: the first audio stream's comments, its LANGUAGE its language.
        {"ogg/oggenc-tags-8000.ogg",
         "LANGUAGE=fre\ncomment=Un essai\ntitle=Été\nartist=Anna\ngenre=Jazz\ndate=2005\nalbum=Chansons\ntrack=3\n"
         "encoder=Xiph.Org libVorbis I 20200704 (Reducing Environment)\n",
         {"fre"}, {""}},
        {"ogg/opusenc-tags-8000.opus",
         "encoder=opusenc from opus-tools 0.2\ntitle=Essai\nartist=Anna\nalbum=Chansons\nLANGUAGE=eng\n"
         "ENCODER_OPTIONS=--bitrate 8 --serial 1009\n",
         {"eng"}, {""}},
        {"ogg/flac-tags-8000.oga",
         "title=Essai\nartist=Anna\nLANGUAGE=ger\nencoder=reference libFLAC 1.4.2 20221022\n", {"ger"}, {""}},
        {"ogg/ffmpeg-speex-tags-8000.spx", "encoder=Lavc libspeex\nLANGUAGE=ita\ntitle=Essai\nartist=Anna\n",
         {"ita"}, {""}},
        // OGM: each stream's comment header, a film's track named by TITLE.
        {"ogg/ogm-tags-languages.ogm", "encoder=ogmtools v1.5\n", {"French", "English"}, {"Commentaire", ""}},
        {"wave/ffmpeg-tags-info-8000.wav",
         "artist=Anna\ncomment=Commentaire\nICOP=Libre\ndate=2004\ngenre=Jazz\ntitle=Essai\nalbum=Chansons\ntrack=2\n",
         {""}, {""}},
        {"aiff/ffmpeg-tags-text-8000.aiff", "title=Essai\nartist=Anna\n(c)=Libre\ncomment=Commentaire\n", {""}, {""}},
        // The text chunks, then the ID3 chunk behind the sound.
        {"aiff/ffmpeg-tags-id3-8000.aiff",
         "title=Essai\n(c)=Libre\ncomment=Commentaire\nartist=Anna\nalbum=Chansons\ndate=2004\ngenre=Jazz\ntrack=2\n"
         "TCOP=Libre\n",
         {""}, {""}},
        {"avi/mpeg4-tags-info.avi", "artist=Anna\ncomment=Commentaire\ndate=2007\ngenre=Documentaire\ntitle=Essai\n",
         {""}, {""}},
        // APEv2: the cover, a binary item, left out.
        {"wavpack/tags-s16-mono-8000.wv",
         "title=Été\nartist=Anna\nalbumartist=Divers\ndate=2006\ntrack=5/9\ngenre=Jazz\nHumeur=calme\n", {""}, {""}},
        {"tta/ffmpeg-tags-u8-mono-8000.tta", "title=Essai\nartist=Anna\nalbum=Chansons\ntrack=6\n", {""}, {""}},
        // Files without tags give none.
        {"mp3/l3-cbr128-stereo-bare.mp3", "", {""}, {""}},
        {"wave/sox-s16-stereo-22050.wav", "", {""}, {""}},
    };
    for (const Case& c : cases)
    {
        const Read read = ReadFixture(c.file);
        EXPECT_EQ(c.tags, read.tags) << c.file;
        EXPECT_EQ(c.languages, read.languages) << c.file;
        EXPECT_EQ(c.titles, read.titles) << c.file;
    }
}

// Tags that no fixture's writer puts there, in files built around real
// bytes: an APEv2 tag behind MPEG audio frames (between them and ID3v1),
// an "id3 " chunk behind a WAVE file's data, DSF's ID3v2 tag at its
// metadata offset.
TEST(TaggedFiles, TagsPlacedByHand)
{
    using ByteString::Le32;
    using ByteString::Le64;
    // ID3v2.3 with two Latin-1 text frames (sizes below 128: no 7-bit care).
    const auto id3 = [](const std::string& title, const std::string& artist) {
        const auto frame = [](const std::string& id, const std::string& text) {
            return id + ByteString::Be32(static_cast<uint32_t>(text.size() + 1)) + std::string(3, '\0') + text;
        };
        const std::string body = frame("TIT2", title) + frame("TPE1", artist);
        return std::string("ID3\3\0\0\0\0\0", 9) + static_cast<char>(body.size()) + body;
    };
    const auto field = [](const std::string& text, size_t width) { return text + std::string(width - text.size(), '\0'); };

    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-cbr128-stereo-bare.mp3"));
    const auto apeItem = [](const std::string& key, const std::string& value) {
        return ByteString::Le32(static_cast<uint32_t>(value.size())) + ByteString::Le32(0) + key + '\0' + value;
    };
    const std::string items = apeItem("Title", "Ape") + apeItem("Album", "Disque");
    const std::string ape = items + "APETAGEX" + Le32(2000) + Le32(static_cast<uint32_t>(items.size() + 32)) + Le32(2) +
                            Le32(0) + std::string(8, '\0');
    const std::string v1 = "TAG" + field("V1", 30) + field("Artiste", 30) + field("", 30) + "1999" + field("", 30) + '\xFF';
    EXPECT_EQ("title=Ape\nalbum=Disque\nartist=Artiste\ndate=1999\n", ReadBytes(mp3 + ape + v1).tags);
    // ID3v2 ahead of it all comes first.
    EXPECT_EQ("title=Avant\nartist=Anna\nalbum=Disque\ndate=1999\n",
              ReadBytes(id3("Avant", "Anna") + mp3 + ape + v1).tags);

    std::string wave = TestFiles::ReadFile(TestFiles::Data("wave/sox-u8-mono-8000.wav"));
    const std::string tag = id3("Onde", "Anna");
    wave += "id3 " + Le32(static_cast<uint32_t>(tag.size())) + tag + std::string(tag.size() % 2, '\0');
    wave.replace(4, 4, Le32(static_cast<uint32_t>(wave.size() - 8)));
    EXPECT_EQ("title=Onde\nartist=Anna\n", ReadBytes(wave).tags);

    const std::string samples(4096, 'i');
    const uint64_t metadata = 28 + 52 + 12 + samples.size();
    const std::string dsfTag = id3("Dsd", "Anna");
    const std::string dsf = "DSD " + Le64(28) + Le64(metadata + dsfTag.size()) + Le64(metadata) + "fmt " + Le64(52) +
                            Le32(1) + Le32(0) + Le32(1) + Le32(1) + Le32(2822400) + Le32(1) + Le64(samples.size() * 8) +
                            Le32(4096) + Le32(0) + "data" + Le64(12 + samples.size()) + samples + dsfTag;
    EXPECT_EQ("title=Dsd\nartist=Anna\n", ReadBytes(dsf).tags);
}

// The whole reports of tagged files, byte for byte: -t's text block (in the
// file's order, common keys under their French labels, others under their
// own names), and the JSON document with the tracks' languages and titles.
TEST(TaggedFiles, WholeReports)
{
    const std::string mp3 = TestFiles::Data("mp3/tags-id3v23-utf16.mp3");
    EXPECT_EQ("Fichier : " + mp3 +
                  "\r\nType : MPEG Audio\r\n\r\n"
                  "Tags : \r\n"
                  "\tCommentaire : Un commentaire\r\n"
                  "\tAlbum : Chansons\r\n"
                  "\tCompositeur : Chloé\r\n"
                  "\tGenre : Rock\r\n"
                  "\tTitre : Été à Noël\r\n"
                  "\tTLEN : 1500\r\n"
                  "\tArtiste : Anna\r\n"
                  "\tArtiste de l'album : Divers\r\n"
                  "\tDisque : 01/02\r\n"
                  "\tPiste : 03/12\r\n"
                  "\tEncodeur : LAME 64bits version 3.100 (http://lame.sf.net)\r\n"
                  "\tHUMEUR : calme\r\n"
                  "\tDate : 2001\r\n"
                  "\r\nIl n'y a pas de vidéo dans ce fichier.\r\n\r\n"
                  "Audio : \r\n- Piste 1 : \r\n"
                  "\tDurée : 0 h 0 min 1 s\r\n\tNombre de canaux : 1\r\n\tFréquence : 8000 Hz\r\n"
                  "\tCodec audio : MPEG2 Layer 3\r\n\tBitrate : 16 kbits/s\r\n"
                  "\r\nNombre de pistes sous-titres : 0\n\n-----\n\n",
              TestFiles::RunProgram({"-t", mp3}, {"LC_ALL=C.UTF-8"}).out);

    const std::string ogm = TestFiles::Data("ogg/ogm-tags-languages.ogm");
    EXPECT_EQ("[\n{\"path\":\"" + ogm +
                  "\",\"size\":7642,\"type\":\"OGG Movie\",\"integrity\":{\"whole\":true,\"cut\":false,"
                  "\"missingBytes\":null,\"damaged\":false,\"skippedBytes\":null,\"junkAfter\":false,"
                  "\"junkBytes\":null,\"noStream\":false,\"interrupted\":false},"
                  "\"tags\":{\"encoder\":[\"ogmtools v1.5\"]},"
                  "\"video\":{\"duration\":1,\"width\":32,\"height\":24,\"aspectRatio\":1.33,\"frameRate\":10.0,"
                  "\"codec\":\"XviD (4CC : XVID)\",\"bitrate\":12000,\"bitsPerPixel\":1.562,\"language\":null,"
                  "\"title\":null,\"tags\":{\"encoder\":[\"ogmtools v1.5\"]}},"
                  "\"audio\":[{\"duration\":1,\"channels\":1,\"sampleRate\":8000,\"codec\":\"Ogg Vorbis\","
                  "\"bitrate\":14000,\"language\":\"French\",\"title\":\"Commentaire\","
                  "\"tags\":{\"LANGUAGE\":[\"French\"],\"title\":[\"Commentaire\"],\"encoder\":[\"ogmtools v1.5\"]}},"
                  "{\"duration\":1,\"channels\":1,\"sampleRate\":8000,\"codec\":\"Ogg Vorbis\",\"bitrate\":14000,"
                  "\"language\":\"English\",\"title\":null,"
                  "\"tags\":{\"LANGUAGE\":[\"English\"],\"encoder\":[\"ogmtools v1.5\"]}}],\"subtitles\":0}\n]\n",
              TestFiles::RunProgram({"-j", ogm}).out);
}

// Hostile tags: sizes and counts that claim more than the file holds, a
// flood of frames, texts that are no valid UTF-8 or UTF-16. Each file is
// analysed as the program does it: no crash, at most a bounded number of
// tags, every tag valid UTF-8, and reports (text, XML, JSON) that parse.
TEST(HostileTags, BoundedAndValid)
{
    using ByteString::Be32;
    using ByteString::Le32;
    const auto syncSafe = [](uint32_t n) {
        return std::string{static_cast<char>(n >> 21 & 0x7F), static_cast<char>(n >> 14 & 0x7F),
                           static_cast<char>(n >> 7 & 0x7F), static_cast<char>(n & 0x7F)};
    };
    const auto id3 = [&](int version, const std::string& body) {
        return std::string("ID3") + static_cast<char>(version) + std::string(2, '\0') +
               syncSafe(static_cast<uint32_t>(body.size())) + body;
    };
    const auto frame3 = [](const std::string& id, const std::string& data) {
        return id + ByteString::Be32(static_cast<uint32_t>(data.size())) + std::string(2, '\0') + data;
    };
    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-cbr128-stereo-bare.mp3"));

    std::string flood;
    for (int i = 0; i < 100000; ++i)
        flood += frame3("TXXX", std::string("\0k\0v", 4));

    // FLAC: a VORBIS_COMMENT block behind STREAMINFO (42 bytes in), whose
    // count says 2^32 - 1 over one comment and a text of bad UTF-8.
    std::string flac = TestFiles::ReadFile(TestFiles::Data("flac/s16-mono-8000.flac"));
    const std::string comments = Le32(3) + "ven" + Le32(0xFFFFFFFFu) + Le32(9) + "TITLE=\xC3\x28\xFF" + Le32(0x7FFFFFFF);
    flac.insert(42, std::string("\x04", 1) + std::string{0, 0, static_cast<char>(comments.size())} + comments);

    // WavPack: the first APE item's value size past the tag.
    std::string wv = TestFiles::ReadFile(TestFiles::Data("wavpack/tags-s16-mono-8000.wv"));
    const size_t header = wv.find("APETAGEX");
    ASSERT_NE(std::string::npos, header);
    std::string wvPastTag = wv;
    wvPastTag.replace(header + 32, 4, Le32(0xFFFFFFF0u));
    std::string wvHugeCount = wv;
    wvHugeCount.replace(wv.rfind("APETAGEX") + 16, 4, Le32(0xFFFFFFFFu));

    struct Case
    {
        const char* what;
        std::string bytes;
        std::string tags;  // the tags read, or "*" for any bounded set
        bool recognised;
    };
    const Case cases[] = {
        {"an ID3v2 frame declaring 2 GB",
         id3(3, frame3("TIT2", std::string("\0A", 2)) + "TPE1" + Be32(0x7FFFFFFF) + std::string(2, '\0') + "x") + mp3,
         "title=A\n", true},
        // The audio would lie behind the tag's end, past the file's: none.
        {"an ID3v2 tag declaring 256 MB in a small file",
         id3(3, frame3("TIT2", std::string("\0A", 2))).replace(6, 4, syncSafe(0x0FFFFFFF)) + mp3, "", false},
        {"100,000 ID3v2 frames", id3(3, flood) + mp3, "*", true},
        {"UTF-16 of odd length, lone surrogates",
         id3(3, frame3("TIT2", std::string("\x01\xFF\xFE\x00\xD8" "A", 6)) +
                    frame3("TPE1", std::string("\x01\xFE\xFF\xDC\x00\x00", 6)) +
                    frame3("TALB", std::string("\x02\xD8\x3C", 3))) + mp3,
         "title=\xEF\xBF\xBD\xEF\xBF\xBD\nartist=\xEF\xBF\xBD\nalbum=\xEF\xBF\xBD\n", true},
        {"UTF-8 declared, invalid bytes", id3(4, frame3("TIT2", std::string("\x03\xC3\x28\xF0\x9F", 5))) + mp3,
         "title=\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\n", true},
        {"a Vorbis comment count of 2^32 - 1", flac, "title=\xEF\xBF\xBD(\xEF\xBF\xBD\nencoder=ven\n", true},
        {"an APE item size past the tag", wvPastTag, "", true},
        {"an APE item count of 2^32 - 1", wvHugeCount, "*", true},
    };
    for (const Case& c : cases)
    {
        MemorySource source(c.bytes);
        CAnalyser analyser;
        EXPECT_EQ(c.recognised, analyser.AnalyseSource(source)) << c.what;
        const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
        const TagList& tags = info->FileTags();
        EXPECT_LE(tags.Size(), 1024u) << c.what;
        if (c.tags != "*")
        {
            EXPECT_EQ(c.tags, Lines(tags)) << c.what;
        }
        for (const TagList::Entry& e : tags.Entries())
        {
            EXPECT_TRUE(TagText::IsUtf8(reinterpret_cast<const unsigned char*>(e.first.data()), e.first.size()));
            EXPECT_TRUE(TagText::IsUtf8(reinterpret_cast<const unsigned char*>(e.second.data()), e.second.size()));
        }
        const wxFileName name(wxS("/hostile.bin"));
        EXPECT_NO_THROW(nlohmann::json::parse(ReportWriter::Json().Document(name, *info))) << c.what;
        EXPECT_EQ("", FuzzInput::Run("chain", reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()))
            << c.what;
    }
}
