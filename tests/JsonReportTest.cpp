// The tags, track languages and titles, and the integrity of a record as
// the text and XML reports show them with -t, and the JSON report; the JSON
// output of the program as a document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include "app/FileScanner.h"
#include "model/CMediaInfo.h"
#include "report/JsonReport.h"
#include "report/ReportWriter.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"
#include "tests/TestFiles.h"
#include "tests/XmlCheck.h"

namespace
{
using Json = nlohmann::ordered_json;

// A film with two audio tracks; details adds tags, languages and titles.
void FillFilm(CMediaInfo& info, bool details)
{
    // The order of the calls is the order of the reports: tracks are numbered as they are
    // appended, so the AC3 track is index 0 in AudioDetails and "Piste 1" in the text.
    info.SetType("Matroska");
    info.SetDuration(5400);
    info.SetWidth(1920);
    info.SetHeight(800);
    info.SetFrameRate(23.976f);
    info.SetVideoCodec("V_MPEG4/ISO/AVC");
    // Bitrates are set in kbit/s; the text prints them as they are, the JSON in bit/s: 4000 here
    // becomes 4000000 there. The quality follows from the same values: 4000000 / (1920 × 800 ×
    // 23.976) = 0.109 bits per pixel.
    info.SetVideoBitrate(4000);
    info.subtitleCount = 1;
    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec("AC3");
    track.channels = 6;
    track.sampleRate = 48000;
    track.bitrate = 448;
    track.duration = 5400;
    info.AppendAudioTrack(track);
    // Starting again from a zeroed track keeps the AC3 bitrate and duration out of the second one.
    // Both stay 0 here, which the reports show as "0 kbits/s" and "0 h 0 min 0 s" rather than
    // leave out.
    track = AudioTrack::Zeroed();
    track.SetCodec("Vorbis");
    track.channels = 2;
    track.sampleRate = 44100;
    info.AppendAudioTrack(track);
    if (!details)
        return;
    info.FileTags().Add(TagKey::Title, "\xC3\x89t\xC3\xA9");
    info.FileTags().Add(TagKey::Artist, "Anna & Bruno");
    // A key given as text, placed between two artists. Text and XML keep the order of the calls,
    // so Artist appears twice around MOOD; the JSON gathers both artists in one array at the place
    // of the first.
    info.FileTags().Add("MOOD", "calme");
    info.FileTags().Add(TagKey::Artist, "Chlo\xC3\xA9");
    // A line break inside a value is treated in three ways: the text report turns it into a space,
    // so that a tag stays on one line, the XML keeps it, and the JSON escapes it.
    info.FileTags().Add(TagKey::AlbumArtist, "Line\nbreak");
    info.AudioDetails(0)->language = "fre";
    info.AudioDetails(0)->title = "Commentaire";
    // The second track has a language but no title: text and XML then have no title line for it,
    // and the JSON has null.
    info.AudioDetails(1)->language = "eng";
    // The title of the video track appears in the JSON only; the text and XML expected below have
    // no line for it.
    info.VideoDetails().title = "Le film";
}

const wxFileName File("/films/essai.mkv");

// The text from the blank line before "Video" to the bitrate of the first track, where the
// language and title lines follow. "Dur\xC3\xA9" is closed before its "e" because a hexadecimal
// escape takes in every hex digit after it: \xA9e would be one escape, too large for a char.
const std::string TextBody = "\r\n"
                             "Video : \r\n"
                             "\tDur\xC3\xA9" "e : 1 h 30 min 0 s\r\n"
                             "\tR\xC3\xA9solution : 1920x800 (2.40:1)\r\n"
                             "\tFramerate : 23.976 fps\r\n"
                             "\tCodec vid\xC3\xA9o : V_MPEG4/ISO/AVC\r\n"
                             "\tBitrate : 4000 kbits/s\r\n"
                             "\tQualit\xC3\xA9 : 0.109 bits/px\r\n"
                             "\r\n"
                             "Audio : \r\n"
                             "- Piste 1 : \r\n"
                             "\tDur\xC3\xA9" "e : 1 h 30 min 0 s\r\n"
                             "\tNombre de canaux : 6\r\n"
                             "\tFr\xC3\xA9quence : 48000 Hz\r\n"
                             "\tCodec audio : AC3\r\n"
                             "\tBitrate : 448 kbits/s\r\n";

TEST(TagsInReports, TextWithTagsLanguagesAndTitles)
{
    CMediaInfo info;
    FillFilm(info, true);
    EXPECT_EQ("Fichier : /films/essai.mkv\r\n"
              "Type : Matroska\r\n"
              "\r\n"
              "Tags : \r\n"
              "\tTitre : \xC3\x89t\xC3\xA9\r\n"
              "\tArtiste : Anna & Bruno\r\n"
              "\tMOOD : calme\r\n"
              "\tArtiste : Chlo\xC3\xA9\r\n"
              "\tArtiste de l'album : Line break\r\n" +
                  TextBody +
                  "\tLangue : fre\r\n"
                  "\tTitre : Commentaire\r\n"
                  "- Piste 2 : \r\n"
                  "\tDur\xC3\xA9" "e : 0 h 0 min 0 s\r\n"
                  "\tNombre de canaux : 2\r\n"
                  "\tFr\xC3\xA9quence : 44100 Hz\r\n"
                  "\tCodec audio : Vorbis\r\n"
                  "\tBitrate : 0 kbits/s\r\n"
                  "\tLangue : eng\r\n"
                  "\r\n"
                  "Nombre de pistes sous-titres : 1",
              TextReport(File, info, true));
}

TEST(TagsInReports, XmlWithTagsLanguagesAndTitles)
{
    CMediaInfo info;
    FillFilm(info, true);
    const std::string xml = XmlReport(File, info, true);
    EXPECT_EQ("<fichier>\r\n"
              "\t<nom>/films/essai.mkv</nom>\r\n"
              "\t<type>Matroska</type>\r\n"
              "\t<tags>\r\n"
              "\t\t<titre>\xC3\x89t\xC3\xA9</titre>\r\n"
              "\t\t<artiste>Anna &amp; Bruno</artiste>\r\n"
              "\t\t<autre>\r\n"
              "\t\t\t<nom>MOOD</nom>\r\n"
              "\t\t\t<valeur>calme</valeur>\r\n"
              "\t\t</autre>\r\n"
              "\t\t<artiste>Chlo\xC3\xA9</artiste>\r\n"
              "\t\t<artiste-album>Line\nbreak</artiste-album>\r\n"
              "\t</tags>\r\n"
              "\t<video>\r\n"
              "\t\t<duree>1 h 30 min 0 s</duree>\r\n"
              "\t\t<resolution>1920x800 (2.40:1)</resolution>\r\n"
              "\t\t<framerate>23.976 fps</framerate>\r\n"
              "\t\t<codec>V_MPEG4/ISO/AVC</codec>\r\n"
              "\t\t<bitrate>4000 kbits/s</bitrate>\r\n"
              "\t\t<qualite>0.109 bits/px</qualite>\r\n"
              "\t</video>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>1 h 30 min 0 s</duree>\r\n"
              "\t\t<canaux>6</canaux>\r\n"
              "\t\t<frequence>48000 Hz</frequence>\r\n"
              "\t\t<codec>AC3</codec>\r\n"
              "\t\t<bitrate>448 kbits/s</bitrate>\r\n"
              "\t\t<langue>fre</langue>\r\n"
              "\t\t<titre>Commentaire</titre>\r\n"
              "\t</audio>\r\n"
              "\t<audio>\r\n"
              "\t\t<duree>0 h 0 min 0 s</duree>\r\n"
              "\t\t<canaux>2</canaux>\r\n"
              "\t\t<frequence>44100 Hz</frequence>\r\n"
              "\t\t<codec>Vorbis</codec>\r\n"
              "\t\t<bitrate>0 kbits/s</bitrate>\r\n"
              "\t\t<langue>eng</langue>\r\n"
              "\t</audio>\r\n"
              "\t<sous-titres>1</sous-titres>\r\n"
              "</fichier>\r\n",
              xml);
    // XmlReport gives the bare fichier element, so the declaration is put in front to make a
    // complete document. An empty result means that no error was found.
    EXPECT_EQ("", XmlError(std::string(XmlDeclaration) + xml));
}

// Without the flag the details change nothing; with it, a record without
// details changes nothing either.
TEST(TagsInReports, WithoutTheFlagOrWithoutDetailsReportsAreUnchanged)
{
    CMediaInfo plain;
    FillFilm(plain, false);
    CMediaInfo detailed;
    FillFilm(detailed, true);
    for (const ReportWriter* writer : {&ReportWriter::Text(), &ReportWriter::Xml()})
    {
        // The reference has neither details nor flag; each of the next two lines adds just one of
        // them. JSON has no place in this loop, since its report holds the tags even when its last
        // argument is false, as WholeObject shows.
        const std::string expected = writer->Document(File, plain);
        EXPECT_EQ(expected, writer->Document(File, detailed));
        EXPECT_EQ(expected, writer->Document(File, plain, true));
    }
}

TEST(JsonReport, WholeObject)
{
    CMediaInfo info;
    FillFilm(info, true);
    info.GetIntegrity().MarkCut(1234);
    const std::string json = JsonReport(File, info, false);
    // The record must be a single line although one tag value holds a line break: that break has
    // to be written as an escape.
    EXPECT_EQ(std::string::npos, json.find('\n'));
    // Both sides are parsed, so spacing does not count, but ordered_json keeps its keys in
    // sequence and compares them so: a key in another place fails the test. The frame rate must
    // come out as 23.976, not as the longer decimal that the float 23.976f becomes when widened to
    // double.
    EXPECT_EQ(Json::parse(R"({
        "path": "/films/essai.mkv", "size": null, "type": "Matroska",
        "integrity": {"whole": false, "cut": true, "missingBytes": 1234, "damaged": false, "skippedBytes": null,
                      "junkAfter": false, "junkBytes": null, "noStream": false, "interrupted": false},
        "tags": {"title": ["Été"], "artist": ["Anna & Bruno", "Chloé"], "MOOD": ["calme"],
                 "albumartist": ["Line\nbreak"]},
        "video": {"duration": 5400, "width": 1920, "height": 800, "aspectRatio": 2.4, "frameRate": 23.976,
                  "codec": "V_MPEG4/ISO/AVC", "bitrate": 4000000, "bitsPerPixel": 0.109,
                  "language": null, "title": "Le film", "tags": {}},
        "audio": [
            {"duration": 5400, "channels": 6, "sampleRate": 48000, "codec": "AC3", "bitrate": 448000,
             "language": "fre", "title": "Commentaire", "tags": {}},
            {"duration": 0, "channels": 2, "sampleRate": 44100, "codec": "Vorbis", "bitrate": 0,
             "language": "eng", "title": null, "tags": {}}],
        "subtitles": 1})"),
              Json::parse(json));
}

// What the text report shows as "n/a" or leaves out is null.
TEST(JsonReport, UnknownValuesAreNull)
{
    CMediaInfo empty;
    const Json bare = Json::parse(JsonReport(File, empty, false));
    EXPECT_TRUE(bare["type"].is_null());
    EXPECT_TRUE(bare["video"].is_null());
    // Lists and maps are empty rather than null, so a consumer can walk them without a check.
    EXPECT_EQ(Json::array(), bare["audio"]);
    EXPECT_EQ(Json::object(), bare["tags"]);

    CMediaInfo info;
    info.SetType("ASF");
    info.SetDuration(10);
    // With no height the ratio and the bits per pixel would divide by zero, and so they are null.
    // The height itself is a plain field and stays the number 0.
    info.SetWidth(320);  // height and frame rate not given
    const Json video = Json::parse(JsonReport(File, info, false))["video"];
    EXPECT_TRUE(video["aspectRatio"].is_null());
    EXPECT_TRUE(video["frameRate"].is_null());
    EXPECT_TRUE(video["bitsPerPixel"].is_null());
    EXPECT_TRUE(video["codec"].is_null());
    EXPECT_EQ(0, video["height"]);

    // A track whose headers give neither channels nor rate.
    info.AppendAudioTrack(AudioTrack::Zeroed());
    // In a track, zero means unknown for channels and sample rate, which become null, but duration
    // and bitrate are still written as 0.
    EXPECT_EQ(Json::parse(R"([{"duration": 0, "channels": null, "sampleRate": null, "codec": null, "bitrate": 0,
                               "language": null, "title": null, "tags": {}}])"),
              Json::parse(JsonReport(File, info, false))["audio"]);
}

TEST(JsonReport, EachIntegrityState)
{
    struct Case
    {
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*mark)(Integrity&);
        const char* expected;
    };
    // A count of 0 is written as null, that is, an unknown amount: MarkCut(0) gives "cut": true
    // with "missingBytes": null. The 5000000000 skipped bytes do not fit in 32 bits, so a narrower
    // counter would show here. Every mark, even junk after the end, makes "whole" false.
    const Case cases[] = {
        {[](Integrity&) {}, R"({"whole": true, "cut": false, "missingBytes": null, "damaged": false,
            "skippedBytes": null, "junkAfter": false, "junkBytes": null, "noStream": false, "interrupted": false})"},
        {[](Integrity& i) { i.MarkCut(0); }, R"({"whole": false, "cut": true, "missingBytes": null,
            "damaged": false, "skippedBytes": null, "junkAfter": false, "junkBytes": null, "noStream": false,
            "interrupted": false})"},
        {[](Integrity& i) { i.MarkDamaged(5000000000); }, R"({"whole": false, "cut": false,
            "missingBytes": null, "damaged": true, "skippedBytes": 5000000000, "junkAfter": false,
            "junkBytes": null, "noStream": false, "interrupted": false})"},
        {[](Integrity& i) { i.MarkJunkAfter(512); }, R"({"whole": false, "cut": false, "missingBytes": null,
            "damaged": false, "skippedBytes": null, "junkAfter": true, "junkBytes": 512, "noStream": false,
            "interrupted": false})"},
        {[](Integrity& i) { i.MarkNoStream(); }, R"({"whole": false, "cut": false, "missingBytes": null,
            "damaged": false, "skippedBytes": null, "junkAfter": false, "junkBytes": null, "noStream": true,
            "interrupted": false})"},
        {[](Integrity& i) { i.MarkInterrupted(); }, R"({"whole": false, "cut": false, "missingBytes": null,
            "damaged": false, "skippedBytes": null, "junkAfter": false, "junkBytes": null, "noStream": false,
            "interrupted": true})"},
    };
    for (const Case& c : cases)
    {
        // A new record for each case, so that no mark carries over to the next.
        CMediaInfo info;
        info.SetType("Ogg");
        c.mark(info.GetIntegrity());
        EXPECT_EQ(Json::parse(c.expected), Json::parse(JsonReport(File, info, false))["integrity"]) << c.expected;
    }
}

// Tag texts that are not valid UTF-8 (a reader's fault) still give a
// document: each bad byte is U+FFFD.
TEST(JsonReport, InvalidUtf8InTagsStillParses)
{
    CMediaInfo info;
    info.SetType("MPEG Audio");
    // The key is repaired as well as the value. E9 announces a sequence that ED does not continue,
    // and ED A0 80 would encode a surrogate, which UTF-8 forbids; so the four bytes give four
    // replacement characters, not two.
    info.FileTags().Add("t\xFFtle", "caf\xE9\xED\xA0\x80");
    const Json tags = Json::parse(JsonReport(File, info, false))["tags"];
    EXPECT_EQ(Json::parse(R"({"t\uFFFDtle": ["caf\uFFFD\uFFFD\uFFFD\uFFFD"]})"), tags);
}

// Puts a copy of one MP3 fixture in dir under the given name and returns its path. The name is
// taken as bytes, so it need not be valid UTF-8; every copy has the same content, hence the same
// size and type.
std::string CopyMp3(const std::string& dir, const std::string& name)
{
    const std::string path = dir + "/" + name;
    TestFiles::WriteFile(path, TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3")));
    return path;
}

TEST(JsonOutput, NameThatIsNotUtf8)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "caf\xE9 100%.mp3");
    const TestFiles::Run run = TestFiles::RunProgram({"-j", file}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(0, run.status);
    const Json document = Json::parse(run.out);
    ASSERT_EQ(1u, document.size());
    EXPECT_EQ(dir + "/caf\xEF\xBF\xBD 100%.mp3", document[0]["path"]);
    // The path above has lost the byte E9 to U+FFFD, so pathBytes carries the name in a form that
    // can be reversed: E9 becomes %E9 and the space %20. The percent sign must be encoded too, as
    // %25, or a name holding "%20" could not be told from one holding a space.
    EXPECT_EQ(dir + "/caf%E9%20100%25.mp3", document[0]["pathBytes"]);
    EXPECT_EQ(10152, document[0]["size"]);
    EXPECT_EQ("MPEG Audio", document[0]["type"]);

    // A valid name has no second key.
    const std::string valid = CopyMp3(dir, "caf\xC3\xA9.mp3");
    const Json other = Json::parse(TestFiles::RunProgram({"--json", valid}).out);
    EXPECT_EQ(valid, other[0]["path"]);
    // Asked with contains, because operator[] on a const document requires the key to exist.
    EXPECT_FALSE(other[0].contains("pathBytes"));
}

TEST(JsonOutput, XmlAndJsonTogetherIsAUsageError)
{
    // The short options without a path, then the long ones on either side of a path: the conflict
    // is found in both orders. Standard output stays empty, so a caller never receives part of a
    // document.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-j", "-x"}, {"--xml", "/", "--json"}})
    {
        const TestFiles::Run run = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_EQ("vimetra : les options -x et -j s'excluent : choisissez XML ou JSON\n", run.err);
    }
}

// Each record is written whole as the walk goes: what has been written,
// closed, is the document of the files so far; a walk with nothing to
// report, or whose arguments fail, is still a closed array.
TEST(JsonOutput, DocumentIsWholeAfterEachFile)
{
    const std::string dir = TestFiles::TempDir();
    CopyMp3(dir, "a.mp3");
    CopyMp3(dir, "b.mp3");
    TestFiles::WriteFile(dir + "/notes.txt", "nothing to see here");
    CopyMp3(dir, "c.mp3");

    const ReportWriter& writer = ReportWriter::Json();
    std::vector<std::string> writes;
    FileScanner scanner(writer, [&](const std::string& bytes) { writes.push_back(bytes); });
    scanner.Run([&] { scanner.Scan(dir, true, 4); });
    // Four files but three writes: notes.txt gives no record, and each record reaches the callback
    // in one piece.
    ASSERT_EQ(3u, writes.size());
    // The scanner does not send the opening of the array to the callback, so it is added here, and
    // the closing likewise below.
    std::string written = writer.begin;
    for (size_t i = 0; i < writes.size(); ++i)
    {
        written += writes[i];
        // The end is added to a temporary, and written stays open for the next record. After one,
        // two and three writes the arrays hold 1, 2 and 3 records; a comma written after a record
        // instead of before the next would leave "[…,]", which does not parse.
        const Json so = Json::parse(written + writer.end);
        EXPECT_EQ(i + 1, so.size());
        EXPECT_EQ("MPEG Audio", so[i]["type"]);
    }

    TestFiles::Run run = TestFiles::RunProgram({"-j", "-r", dir, dir + "/missing", dir + "/notes.txt"});
    EXPECT_EQ(0, run.status);
    // Equality byte for byte also fixes the order of the records and their separators. The missing
    // path and the text file named as arguments add nothing to the output, and the status is still
    // 0.
    EXPECT_EQ(written + writer.end, run.out);
    run = TestFiles::RunProgram({"-j", dir + "/missing"});
    EXPECT_EQ("[\n]\n", run.out);
    EXPECT_EQ(Json::array(), Json::parse(run.out));
}

// The window saves one file's document: the program's output for it.
TEST(JsonOutput, OneFileDocumentIsTheProgramsOutput)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    CMediaInfo* raw = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(file, raw));
    // The record filled in through raw belongs to the caller, so it is handed to a unique_ptr.
    const std::unique_ptr<CMediaInfo> info(raw);
    EXPECT_EQ(TestFiles::RunProgram({"-j", file}).out, ReportWriter::Json().Document(wxFileName(file), *info));
}
}

namespace
{
// The report with what -t adds taken out: the "Tags :" block and each
// track's "Langue"/"Titre" lines (text), the tags element and each audio
// element's langue and titre (XML).
std::string WithoutTagLines(std::string report)
{
    for (size_t at; (at = report.find("\r\nTags : \r\n")) != std::string::npos;)
    {
        // 11 is the length of the text just found: 2 for the line end, 7 for "Tags : " and 2 more.
        // The search began at the blank line before the block, which goes too; the blank line
        // after it stops the loop, as it does not begin with a tab.
        size_t end = at + 11;
        while (end < report.size() && report[end] == '\t')
            end = report.find("\r\n", end) + 2;
        report.erase(at, end - at);
    }
    for (size_t at; (at = report.find("\t<tags>\r\n")) != std::string::npos;)
        report.erase(at, report.find("\t</tags>\r\n", at) + 10 - at);
    for (const char* prefix : {"\tLangue : ", "\tTitre : ", "\t\t<langue>", "\t\t<titre>"})
    {
        // The leading "\n" ties the prefix to the start of a line. That character is kept and at
        // does not move, so a line that slides up into the gap is found by the next search.
        for (size_t at = 0; (at = report.find(std::string("\n") + prefix, at)) != std::string::npos;)
        {
            const size_t start = at + 1;
            report.erase(start, report.find("\r\n", start) + 2 - start);
        }
    }
    return report;
}
}

// -t adds the tags and the tracks' languages and titles, and nothing else:
// with them taken out, the reports of every fixture are those without -t,
// in text and XML. Tagged files are among the fixtures.
TEST(TagsOption, AddsTagLinesAndNothingElse)
{
    const std::string data = TestFiles::Data("");
    for (const std::vector<std::string>& plain : std::vector<std::vector<std::string>>{{"-r"}, {"-r", "-x"}})
    {
        std::vector<std::string> args = plain;
        args.push_back(data);
        const TestFiles::Run without = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"});
        // Guards against comparing two empty outputs, for example if the fixtures were not found.
        ASSERT_NE(std::string::npos, without.out.find("MPEG Audio"));
        for (const char* option : {"-t", "--tags"})
        {
            std::vector<std::string> tagged = args;
            tagged.insert(tagged.begin(), option);
            const std::string out = TestFiles::RunProgram(tagged, {"LC_ALL=C.UTF-8"}).out;
            // Without this check an option that was ignored would pass the next one, as there
            // would be nothing to take out.
            EXPECT_NE(without.out, out) << option;
            EXPECT_EQ(without.out, WithoutTagLines(out)) << option;
        }
    }
}
