// Tags, track languages and track titles of the containers that keep them
// in their headers (MP4/QuickTime, Matroska/WebM, ASF): the tagged
// fixtures as peers show them, the readers of each structure on built
// bytes, and the text report with -t.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "app/FileNameEncoding.h"
#include "formats/asf/AsfContentDescription.h"
#include "formats/asf/AsfExtendedContentDescription.h"
#include "formats/asf/AsfLanguageList.h"
#include "formats/tags/TagBudget.h"
#include "formats/tags/TagText.h"
#include "formats/isom/IlstItem.h"
#include "formats/isom/IsoLanguage.h"
#include "formats/isom/QuickTimeText.h"
#include "formats/matroska/MatroskaTag.h"
#include "model/CMediaInfo.h"
#include "report/TextReport.h"
#include "tests/ByteString.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Be16;
using ByteString::Be32;
using ByteString::Le16;
using ByteString::Le32;

// Entries come out in list order with repeated keys kept, so the expected strings below pin both
// the order and the duplicates. An empty list gives an empty string.
std::string Join(const TagList& tags)
{
    std::string out;
    // The separator goes in front of an entry only once something has been written, so there is
    // none at either end.
    for (const TagList::Entry& entry : tags.Entries())
        out += (out.empty() ? "" : " | ") + entry.first + "=" + entry.second;
    return out;
}

// Both slashes are written even when a part is empty, so a missing value stays visible: a track
// with only the language "ger" gives "ger /  / ", trailing space included.
std::string Details(const StreamDetails& details)
{
    return details.language + " / " + details.title + " / " + Join(details.tags);
}

// The file's tags, then the video's and each audio track's language, title
// and tags, a line each.
std::string Describe(const CMediaInfo& info)
{
    std::string out = "tags: " + Join(info.FileTags());
    // A file whose duration is zero here gets no video line at all, which is what the audio-only
    // fixtures expect. A video without details still prints "video:  /  / ".
    if (info.GetDuration() > 0)
        out += "\nvideo: " + Details(info.VideoDetails());
    // Tracks are indexed from 0 and printed from 1. The details are dereferenced without a check,
    // so the index must stay below the track count.
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
        out += "\naudio " + std::to_string(i + 1) + ": " + Details(*info.AudioDetails(i));
    return out;
}

// The pointer borrows the string's buffer: the string must outlive the call and stay unchanged
// meanwhile. The size is passed separately by the callers, since the built bytes contain zeros.
const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Writes each code unit low byte first and adds no terminator, so a caller that wants one appends
// Le16(0). u"fr" gives the four bytes 66 00 72 00. A surrogate pair would simply be two units.
std::string Utf16Le(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += Le16(static_cast<uint16_t>(c));
    return out;
}
}

// The files of make-iso.sh, make-matroska.sh and make-asf.sh, checked with
// ffprobe -show_entries format_tags:stream_tags and mediainfo. Where those
// two disagree:
// - MP4 track titles (udta/name): mediainfo shows them, ffprobe does not;
//   they are QuickTime's track names, shown.
// - "und" and 0x7FFF in mdhd: ffprobe shows "und", mediainfo nothing:
//   nothing.
// - Matroska LanguageBCP47: mediainfo shows it (fr-CA, pt-BR), ffprobe the
//   older Language (fre, por); the BCP 47 element wins, as the format says.
// - Matroska levels: ffprobe keeps the last TITLE of any level, mediainfo
//   drops the album's; the tagging document makes TITLE and ARTIST at 50
//   the album's when a level-30 tag is the track's.
// - ASF languages: ffprobe turns "fr" into "fre", mediainfo keeps "fr", as
//   the Language List stores it.
// - ASF Author: ffprobe's artist, mediainfo's "Accompaniment": artist.
// - QuickTime "©des": ffprobe and mediainfo fold it into the comment; kept
//   under its own code.
TEST(ContainerTags, TaggedFixturesAsPeersShowThem)
{
    struct Case
    {
        const char* file;
        // The complete output of Describe, so an extra, missing or reordered tag fails the case.
        const char* expected;
    };
    // Some literals are cut right after a hex escape because the escape takes in every hex digit
    // that follows: in "\xA9" "des", joining the pieces would make "d" and "e" part of the number.
    const Case cases[] = {
        {"iso/tagged.mp4",
         "tags: title=\xC3\x89t\xC3\xA9 \xC3\xA0 Paris | artist=Anna | albumartist=Chlo\xC3\xA9 | composer=Erik | "
         "album=Album X | date=2021 | comment=Un commentaire | genre=Jazz | track=3/12 | disc=1/2\n"
         "video: eng / Image / \n"
         "audio 1: fre / Commentaire / \n"
         "audio 2: ger /  / "},
        {"iso/tagged.m4a", "tags: title=Chanson | artist=Anna | genre=Pop | track=7\naudio 1: jpn /  / "},
        {"iso/tagged.mov", "tags: artist=Anna | title=Titre QT | \xC2\xA9"
                           "des=Note | comment=Note\n"
                           "audio 1:  / Voix / \n"
                           "audio 2:  /  / "},
        {"matroska/tagged.mkv",
         "tags: title=\xC3\x89t\xC3\xA9 | encoder=Lavf | artist=Anna | album=Album X | date=2021 | track=3 | "
         "genre=Jazz | comment=Com | composer=Erik | CUSTOM=val\n"
         "video:  / Image / encoder=Lavc libx264\n"
         "audio 1: fre / Commentaire / encoder=Lavc libvorbis\n"
         "audio 2: ger /  / encoder=Lavc libvorbis"},
        {"matroska/tagged.mka",
         "tags: encoder=no_variable_data | album=Le disque | albumartist=Groupe | date=2020 | title=La chanson | "
         "artist=Chanteuse | ARTIST/SORT_WITH=Chanteuse, La | track=3/12 | genre=Chanson\n"
         "audio 1: fr-CA / Voix / comment=Prise 2"},
        {"matroska/tagged.webm", "tags: title=\xC3\x89t\xC3\xA9 | encoder=no_variable_data\n"
                                 "video: eng /  / encoder=Lavc libvpx\n"
                                 "audio 1: pt-BR / Voix / encoder=Lavc libvorbis"},
        // Statistics tags of every track stay out of the lists; "und" is
        // no language.
        {"matroska/h264-2audio-srt.mkv",
         "tags: encoder=no_variable_data\nvideo:  /  / \naudio 1:  /  / \naudio 2:  /  / "},
        {"asf/tagged.wma",
         "tags: title=\xC3\x89t\xC3\xA9 | artist=Anna | copyright=Moi | album=Album X | albumartist=Chlo\xC3\xA9 | "
         "date=2021 | track=3 | disc=1/2 | genre=Jazz | comment=Com | composer=Erik | CUSTOM=val\n"
         "audio 1: fr /  / "},
        {"asf/tagged.wmv", "tags: title=Film | comment=Note\nvideo:  /  / \naudio 1: de /  / "},
    };
    for (const Case& c : cases)
    {
        CMediaInfo* raw = nullptr;
        // ASSERT leaves the whole test at the first file that cannot be analysed, as there is
        // nothing to describe. The comparison further down uses EXPECT, so one differing file does
        // not hide the others.
        ASSERT_TRUE(TestFiles::Analyse(TestFiles::Data(c.file), raw)) << c.file;
        // Takes ownership of the result, so each file's info is freed before the next one is read.
        std::unique_ptr<CMediaInfo> info(raw);
        EXPECT_EQ(c.expected, Describe(*info)) << c.file;
    }
}

TEST(ContainerTags, TextReportWithTags)
{
    const std::string path = TestFiles::Data("iso/tagged.mp4");
    CMediaInfo* raw = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, raw));
    std::unique_ptr<CMediaInfo> info(raw);
    // The whole report, with CRLF between lines and none after the last. Some values can be
    // checked against each other: 64/48 is 1.33, and 26000 bits/s over 64x48x25 pixels/s is about
    // 0.339 bits/px. The second audio track has no title, so its "Titre" line is absent rather
    // than empty. The video's language and title, which the fixture does have, are not printed.
    const std::string expected = "Fichier : " + path +
                                 "\r\n"
                                 "Type : MP4 Video\r\n"
                                 "\r\n"
                                 "Tags : \r\n"
                                 "\tTitre : \xC3\x89t\xC3\xA9 \xC3\xA0 Paris\r\n"
                                 "\tArtiste : Anna\r\n"
                                 "\tArtiste de l'album : Chlo\xC3\xA9\r\n"
                                 "\tCompositeur : Erik\r\n"
                                 "\tAlbum : Album X\r\n"
                                 "\tDate : 2021\r\n"
                                 "\tCommentaire : Un commentaire\r\n"
                                 "\tGenre : Jazz\r\n"
                                 "\tPiste : 3/12\r\n"
                                 "\tDisque : 1/2\r\n"
                                 "\r\n"
                                 "Video : \r\n"
                                 "\tDur\xC3\xA9"
                                 "e : 0 h 0 min 1 s\r\n"
                                 "\tR\xC3\xA9solution : 64x48 (1.33:1)\r\n"
                                 "\tFramerate : 25.000 fps\r\n"
                                 "\tCodec vid\xC3\xA9o : H.264/AVC (4CC : avc1)\r\n"
                                 "\tBitrate : 26 kbits/s\r\n"
                                 "\tQualit\xC3\xA9 : 0.339 bits/px\r\n"
                                 "\r\n"
                                 "Audio : \r\n"
                                 "- Piste 1 : \r\n"
                                 "\tDur\xC3\xA9"
                                 "e : 0 h 0 min 1 s\r\n"
                                 "\tNombre de canaux : 1\r\n"
                                 "\tFr\xC3\xA9quence : 44100 Hz\r\n"
                                 "\tCodec audio : AAC (0x00FF)\r\n"
                                 "\tBitrate : 17 kbits/s\r\n"
                                 "\tLangue : fre\r\n"
                                 "\tTitre : Commentaire\r\n"
                                 "- Piste 2 : \r\n"
                                 "\tDur\xC3\xA9"
                                 "e : 0 h 0 min 1 s\r\n"
                                 "\tNombre de canaux : 1\r\n"
                                 "\tFr\xC3\xA9quence : 48000 Hz\r\n"
                                 "\tCodec audio : AAC (0x00FF)\r\n"
                                 "\tBitrate : 18 kbits/s\r\n"
                                 "\tLangue : ger\r\n"
                                 "\r\n"
                                 "Nombre de pistes sous-titres : 0";
    // The path is converted from the same bytes that the expected first line prints. The last
    // argument asks for the tags.
    EXPECT_EQ(expected, TextReport(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info, true));
}

// ---- the readers of each structure ----

TEST(ContainerTags, IlstItems)
{
    // Builds one value box. Its size counts the whole box: four bytes each for the size itself,
    // "data", the type and a zero field, then the value. "Anna" therefore declares 20.
    auto data = [](uint32_t type, const std::string& value) {
        return Be32(static_cast<uint32_t>(value.size() + 16)) + "data" + Be32(type) + Be32(0) + value;
    };
    // Builds the boxes that name a free-form item. The header is 12 bytes, as there is one zero
    // field and no type: "MOOD" declares 16.
    auto named = [](const std::string& box, const std::string& text) {
        return Be32(static_cast<uint32_t>(text.size() + 12)) + box + Be32(0) + text;
    };
    struct Case
    {
        const char* what;
        const char* type;
        // A std::string rather than a char pointer, because the payloads hold zero bytes that
        // would end a C string.
        std::string payload;
        const char* expected;  // key=value | ..., "" for no value
    };
    // In the UTF-16 case, D83C DFB5 is one pair: 0x10000 + (0x3C << 10) + 0x3B5 = U+1F3B5, four
    // bytes in UTF-8. The stored genre is one above its place in the ID3 list, so 10 means entry
    // 9, Metal, and 1000 falls outside. Octal 251 is the single byte A9; an unknown code comes
    // back with it as the UTF-8 pair C2 A9.
    const Case cases[] = {
        {"UTF-8 text", "\251nam", data(1, "\xC3\x89t\xC3\xA9"), "title=\xC3\x89t\xC3\xA9"},
        {"two values", "\251ART", data(1, "Anna") + data(1, "Chlo\xC3\xA9"), "artist=Anna | artist=Chlo\xC3\xA9"},
        {"UTF-16BE text", "\251alb", data(2, Be16(0xC9) + Be16('t') + Be16(0xD83C) + Be16(0xDFB5)),
         "album=\xC3\x89t\xF0\x9F\x8E\xB5"},
        {"invalid UTF-8 replaced", "\251cmt",
         data(1, "a\xFF"
                 "b"),
         "comment=a\xEF\xBF\xBD"
         "b"},
        {"track of a total", "trkn", data(0, Be16(0) + Be16(3) + Be16(12) + Be16(0)), "track=3/12"},
        {"track without total", "trkn", data(0, Be16(0) + Be16(5) + Be16(0) + Be16(0)), "track=5"},
        {"disc without the last two bytes", "disk", data(0, Be16(0) + Be16(1) + Be16(2)), "disc=1/2"},
        {"no track at all", "trkn", data(0, Be16(0) + Be16(0) + Be16(0) + Be16(0)), ""},
        {"ID3 genre plus one", "gnre", data(0, Be16(10)), "genre=Metal"},
        {"genre past the list", "gnre", data(0, Be16(1000)), ""},
        {"signed integer", "tmpo", data(21, Be16(0xFFFE)), "tmpo=-2"},
        {"unsigned byte", "cpil", data(21, std::string(1, '\x01')), "cpil=1"},
        {"free-form: the name is the key", "----",
         named("mean", "com.apple.iTunes") + named("name", "MOOD") + data(1, "Calme"), "MOOD=Calme"},
        {"free-form without a name", "----", named("mean", "com.apple.iTunes") + data(1, "x"), ""},
        {"a picture type is no text", "\251nam", data(13, "\xFF\xD8\xFF"), ""},
        {"data declaring 2 GB", "\251nam", Be32(0x80000000) + "data" + Be32(1) + Be32(0) + "short", ""},
        {"data under its header size", "\251nam", Be32(4) + "data" + Be32(1) + Be32(0), ""},
        {"encoder", "\251too", data(1, "Lavf"), "encoder=Lavf"},
        {"unknown code keeps its name", "\251lyr", data(1, "la la"), "\xC2\xA9lyr=la la"},
    };
    for (const Case& c : cases)
    {
        // A new item for each case, so values from one payload cannot show up in the next.
        IlstItem item;
        const bool parsed = item.Parse(c.type, Bytes(c.payload), c.payload.size());
        std::string got;
        // The key is repeated for each value, which is how two data boxes in one item become two
        // artist entries.
        for (const std::string& value : item.values)
            got += (got.empty() ? "" : " | ") + item.key + "=" + value;
        EXPECT_EQ(c.expected, got) << c.what;
        // Parse must return true exactly when it produced a value. Malformed sizes, pictures and
        // out-of-list genres all count as no value, not as an empty one.
        EXPECT_EQ(!got.empty(), parsed) << c.what;
    }
}

TEST(ContainerTags, IsoLanguagesAndQuickTimeTexts)
{
    // 'f' 'r' 'e' packed: 6, 18, 5.
    const uint16_t fre = 6 << 10 | 18 << 5 | 5;
    // Three letters of five bits each, counted from a = 1: u is 21, n is 14, d is 4, giving
    // 0x55C4.
    const uint16_t und = 21 << 10 | 14 << 5 | 4;
    struct Case
    {
        uint16_t code;
        const char* expected;
    };
    // The field holds two kinds of code. Small numbers are Macintosh language codes, such as 0, 1,
    // 2 and 128; packed letters start at 0x400, the smallest value with a first letter. So 0x3FF
    // is still a Macintosh code, one without a name, and 0x0400 is "a" followed by two zero
    // letters. In 0x7FFF every letter is 31, past z at 26.
    const Case cases[] = {
        {fre, "fre"}, {und, ""},    {0x7FFF, ""}, {0, "eng"},  {1, "fre"},
        {2, "ger"},   {128, "wel"}, {95, ""},     {0x3FF, ""}, {0x0400, ""},  // a zero letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsoLanguage::Name(c.code)) << c.code;

    // A Macintosh-coded text is Mac OS Roman, an ISO-coded one UTF-8; a
    // string that declares more than the box holds ends it.
    QuickTimeText text;
    // Each string is a two-byte length, a two-byte language and the text. The length counts bytes:
    // 4 for the Mac Roman word, where 8E is é, and 5 for the same word in UTF-8. The third
    // declares 50 with a single byte left.
    const std::string box = Be16(4) + Be16(0) + "Caf\x8E" + Be16(5) + Be16(fre) + "Caf\xC3\xA9" + Be16(50) + Be16(0) +
                            "x";
    // Still true although the last string is cut, because complete strings were read before it.
    ASSERT_TRUE(text.Parse(Bytes(box), box.size()));
    EXPECT_EQ((std::vector<std::string>{"Caf\xC3\xA9", "Caf\xC3\xA9"}), text.values);
    // Three bytes cannot hold even the four-byte header of a string.
    EXPECT_FALSE(text.Parse(Bytes(box), 3));
}

TEST(ContainerTags, Utf16AndUtf8Texts)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    // A broken surrogate costs one replacement character and nothing more: the "a" after a lone
    // high surrogate must survive.
    const Case cases[] = {
        {"plain, NUL-terminated", Utf16Le(u"Anna") + Le16(0) + Utf16Le(u"rest"), "Anna"},
        {"odd length: the last byte dropped", Utf16Le(u"ab") + "c", "ab"},
        {"a pair", Le16(0xD83C) + Le16(0xDFB5), "\xF0\x9F\x8E\xB5"},
        {"a lone high surrogate", Le16(0xD83C) + Utf16Le(u"a"),
         "\xEF\xBF\xBD"
         "a"},
        {"a lone low surrogate", Le16(0xDC00), "\xEF\xBF\xBD"},
        {"a high surrogate at the end", Utf16Le(u"a") + Le16(0xD800), "a\xEF\xBF\xBD"},
    };
    // The false matches the little-endian bytes that Le16 and Utf16Le build.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TagText::FromUtf16UntilZero(Bytes(c.bytes), c.bytes.size(), false)) << c.what;

    // The number of replacement characters matters. A sequence cut at the end gives one, while
    // overlong and surrogate forms give one for each byte, two for C0 80 and three for ED A0 80.
    // The NUL case passes its length of 5 because the string constructor would otherwise stop at
    // "ab".
    const Case utf8[] = {
        {"valid", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a cut sequence", "a\xC3", "a\xEF\xBF\xBD"},
        {"an overlong NUL", "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"ends at NUL", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : utf8)
        EXPECT_EQ(c.expected, TagText::FromUtf8UntilZero(Bytes(c.bytes), c.bytes.size())) << c.what;
}

TEST(ContainerTags, AsfDescriptions)
{
    // Content Description: five lengths, then the texts.
    const std::string title = Utf16Le(u"Titre") + Le16(0);
    const std::string author = Utf16Le(u"Anna") + Le16(0);
    // The lengths are in bytes and include the terminators: 12 for "Titre", 10 for "Anna", 0, then
    // 3 for the description, and 0. With the ten bytes of lengths, the object is 35 bytes long.
    const std::string content = Le16(static_cast<uint16_t>(title.size())) + Le16(static_cast<uint16_t>(author.size())) +
                                Le16(0) + Le16(3) + Le16(0) + title + author + Utf16Le(u"a") + "x";
    AsfContentDescription description;
    ASSERT_TRUE(description.Parse(Bytes(content), content.size()));
    EXPECT_EQ("Titre", description.title);
    EXPECT_EQ("Anna", description.author);
    EXPECT_EQ("a", description.description);  // 3 bytes: one unit and a byte
    // Lengths past the object: nothing.
    EXPECT_FALSE(description.Parse(Bytes(content), content.size() - 1));
    // The failed call must also clear what the earlier successful one left, since the same object
    // is parsed twice.
    EXPECT_EQ("", description.title);

    // Lays out a descriptor as name length, name, type, value length, value. The name length is in
    // bytes with its terminator, so "WM/Track" declares 18.
    auto descriptor = [](const std::u16string& name, uint16_t type, const std::string& value) {
        const std::string bytes = Utf16Le(name) + Le16(0);
        return Le16(static_cast<uint16_t>(bytes.size())) + bytes + Le16(type) +
               Le16(static_cast<uint16_t>(value.size())) + value;
    };
    // The leading count must equal the number of descriptors that follow. Types 0 to 5 are each
    // used: text, bytes, boolean, then 32-bit, 64-bit and 16-bit numbers. The year has no
    // terminator, so its text ends with its length.
    const std::string extended = Le16(7) + descriptor(u"WM/AlbumTitle", 0, Utf16Le(u"Album") + Le16(0)) +
                                 descriptor(u"WM/Picture", 1, std::string(100, '\xFF')) +
                                 descriptor(u"WM/Track", 3, Le32(4)) + descriptor(u"IsVBR", 2, Le32(1)) +
                                 descriptor(u"WM/Year", 0, Utf16Le(u"1999")) +
                                 descriptor(u"Size", 4, ByteString::Le64(1234567890123ull)) +
                                 descriptor(u"Word", 5, Le16(7));
    AsfExtendedContentDescription tags;
    TagBudget budget;
    ASSERT_TRUE(tags.Parse(Bytes(extended), extended.size(), budget));
    std::string got;
    // Only the key is translated here. The value is printed as stored, so it is Parse that turns a
    // WM/Track of 4 into 5.
    for (const auto& d : tags.descriptors)
        got += (got.empty() ? "" : " | ") + AsfExtendedContentDescription::KeyOf(d.first) + "=" + d.second;
    // WM/Track counts from 0; the picture is passed over.
    EXPECT_EQ("album=Album | track=5 | IsVBR=1 | date=1999 | Size=1234567890123 | Word=7", got);

    // WM/TrackNumber wins over WM/Track; a descriptor past the object ends
    // the walk with what came before.
    const std::string both = Le16(3) + descriptor(u"WM/Track", 3, Le32(4)) +
                             descriptor(u"WM/TrackNumber", 0, Utf16Le(u"9")) + descriptor(u"Cut", 0, "abcdef");
    TagBudget second;
    // Dropping two bytes leaves "Cut" with four of the six it declares. Parse reports the failure
    // but keeps the descriptors read before it.
    EXPECT_FALSE(tags.Parse(Bytes(both), both.size() - 2, second));
    // One entry, not two: WM/Track gave way to WM/TrackNumber, and the six from the previous Parse
    // are gone. ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(1u, tags.descriptors.size());
    EXPECT_EQ("9", tags.descriptors[0].second);

    // Language List: an entry past the object ends it.
    const std::string fr = Utf16Le(u"fr") + Le16(0);
    // Each entry is a one-byte length and UTF-16 text. "fr" takes 6 bytes with its terminator and
    // "de" 4 without, and both must read the same. The third declares 127 bytes with none left.
    const std::string list = Le16(3) + static_cast<char>(fr.size()) + fr + '\x04' + Utf16Le(u"de") + '\x7F';
    AsfLanguageList languages;
    EXPECT_FALSE(languages.Parse(Bytes(list), list.size()));
    EXPECT_EQ((std::vector<std::string>{"fr", "de"}), languages.languages);
}

TEST(ContainerTags, MatroskaLevels)
{
    // Leaves the track UIDs and other targets at their defaults, so a tag made here applies to the
    // whole file until the caller narrows it.
    auto tag = [](uint64_t level, std::vector<std::pair<std::string, std::string>> simple) {
        MatroskaTag t;
        t.level = level;
        t.simple = std::move(simple);
        return t;
    };
    MatroskaTag track = tag(50, {{"COMMENT", "Prise 2"}, {"BPS", "128000"}});
    // Binds the tag to the track with UID 7, which takes it out of the file's own list.
    track.trackUids = {7};
    MatroskaTag chapter = tag(30, {{"TITLE", "Chapitre"}});
    // Marks the tag as aimed at something other than the file or a track, so it must appear in
    // neither list.
    chapter.otherTargets = true;
    struct Case
    {
        const char* what;
        std::vector<MatroskaTag> tags;
        const char* file;
    };
    // The Info's title and application come first. With level 50 alone, PART_NUMBER 2 is the
    // track. Once a level-30 tag is present, the level-50 title, artist and part become album,
    // albumartist and disc, and TOTAL_PARTS 12 joins the song's part 3 as "3/12". A title that
    // differs from the Info's is added as a second entry; an equal one is not.
    const Case cases[] = {
        {"a film: level 50 alone",
         {tag(50, {{"TITLE", "Film"}, {"DATE_RELEASED", "2001"}, {"PART_NUMBER", "2"}, {"DURATION", "00:01"}})},
         "title=Info | encoder=App | title=Film | date=2001 | track=2"},
        {"a track of an album",
         {tag(50, {{"TITLE", "Disque"}, {"ARTIST", "Groupe"}, {"TOTAL_PARTS", "12"}, {"PART_NUMBER", "2"}}),
          tag(30, {{"TITLE", "Chanson"}, {"PART_NUMBER", "3"}})},
         "title=Info | encoder=App | album=Disque | albumartist=Groupe | disc=2 | title=Chanson | track=3/12"},
        {"other levels keep their names; parts and tracks are no file tags",
         {tag(70, {{"TITLE", "Collection"}}), chapter, track, tag(50, {{"_STATISTICS_TAGS", "BPS"}})},
         "title=Info | encoder=App | TITLE=Collection"},
        {"the Info's title once", {tag(50, {{"TITLE", "Info"}})}, "title=Info | encoder=App"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.file, Join(MatroskaTag::FileTags(c.tags, "Info", "App"))) << c.what;
    // Of the two simple tags on track 7, BPS is a statistic and is left out. The chapter's title
    // must not leak in either.
    EXPECT_EQ("comment=Prise 2", Join(MatroskaTag::TrackTags({track, chapter}, 7)));
    // A UID that no tag names gives an empty list.
    EXPECT_EQ("", Join(MatroskaTag::TrackTags({track}, 8)));
}
