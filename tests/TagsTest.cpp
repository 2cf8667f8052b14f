// The ID3v1 tag at the end of MPEG audio and FLAC files, read from its 128
// bytes and from the end of a file.
#include <gtest/gtest.h>

#include <string>

#include "formats/io/MemorySource.h"
#include "formats/tags/Id3v1Tag.h"

namespace
{
// A field of the given width, padded with pad.
std::string Padded(const std::string& text, size_t width, char pad = '\0')
{
    // text must fit in width: the difference is unsigned, so a longer text would wrap it to a huge
    // count and std::string would throw.
    return text + std::string(width - text.size(), pad);
}

// The pointer is valid only while text lives. A temporary made from a literal lasts to the end of
// the full expression, which covers the parser call it is passed to.
const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}
}

TEST(Id3v1Tag, FieldsOfVersionsOneAndOnePointOne)
{
    // 3 + 3 × 30 = 93 bytes. Both layouts below add a 4-byte year and 31 bytes of comment, track
    // and genre, which makes 128.
    const std::string head = "TAG" + Padded("Title", 30) + Padded("Artist", 30, ' ') + Padded("Album  x", 30);
    // ID3v1.1: a zero byte, then track 7.
    const std::string numbered = head + "1999" + Padded("A comment", 28) + '\0' + '\x07' + '\x11';
    Id3v1Tag tag;
    ASSERT_TRUE(tag.Parse(Bytes(numbered), numbered.size()));
    EXPECT_EQ("Title", tag.title);
    EXPECT_EQ("Artist", tag.artist);   // padded with spaces
    EXPECT_EQ("Album  x", tag.album);  // inner spaces kept
    EXPECT_EQ("1999", tag.year);
    EXPECT_EQ("A comment", tag.comment);
    EXPECT_EQ(7, tag.track);
    EXPECT_EQ(0x11, tag.genre);

    // ID3v1.0: 30 bytes of comment, the last two not a track number; a
    // field that fills its width has no end byte.
    const std::string full(30, 'c');
    const std::string plain = head + "2001" + full + '\xFF';
    // The same object is parsed again, so the track of 0 expected below also shows that the 7 of
    // the first parse does not linger.
    ASSERT_TRUE(tag.Parse(Bytes(plain), plain.size()));
    EXPECT_EQ(full, tag.comment);
    EXPECT_EQ(0, tag.track);
    EXPECT_EQ(255, tag.genre);

    // Not "TAG", or cut short: no tag.
    std::string other = numbered;
    other[2] = 'X';
    EXPECT_FALSE(tag.Parse(Bytes(other), other.size()));
    EXPECT_FALSE(tag.Parse(Bytes(numbered), numbered.size() - 1));
}

TEST(Id3v1Tag, OnlyTheLast128BytesOfAFile)
{
    const std::string tag = "TAG" + std::string(125, ' ');
    struct Case
    {
        const char* what;
        std::string file;
        bool tagged;
    };
    // In the third case the file has 1129 bytes, so its last 128 start at offset 1001, one past
    // the "T", and begin with "AG": a tag that is not at the very end is not found.
    const Case cases[] = {
        {"audio and a tag", std::string(1000, '\xFF') + tag, true},
        {"the tag alone", tag, true},
        {"a tag followed by a byte", std::string(1000, '\xFF') + tag + '\0', false},
        {"shorter than a tag", tag.substr(0, 127), false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
    {
        MemorySource source(c.file);
        Id3v1Tag read;
        EXPECT_EQ(c.tagged, read.Read(source, c.file.size())) << c.what;
    }
}

// ---- The byte parsers of formats/tags: each format's keys mapped to the
// common names, its encodings made UTF-8, its declared sizes bounded.
#include "formats/tags/ApeTag.h"
#include "formats/tags/Id3Genre.h"
#include "formats/tags/Id3v2Frames.h"
#include "formats/tags/RiffInfoList.h"
#include "formats/tags/TagText.h"
#include "formats/tags/VorbisComment.h"
#include "model/TagList.h"
#include "tests/ByteString.h"

namespace
{
using ByteString::Be32;
using ByteString::Le32;

// "key=value" lines, one per entry, in order.
std::string Lines(const TagList& tags)
{
    std::string out;
    for (const TagList::Entry& e : tags.Entries())
        out += e.first + "=" + e.second + "\n";
    return out;
}

// Spreads the low 28 bits of n over four bytes, high part first, each with its top bit clear. 300
// becomes 00 00 02 2C: 300 >> 7 is 2, and the remaining 44 is 0x2C.
std::string SyncSafe(uint32_t n)
{
    return std::string{static_cast<char>(n >> 21 & 0x7F), static_cast<char>(n >> 14 & 0x7F),
                       static_cast<char>(n >> 7 & 0x7F), static_cast<char>(n & 0x7F)};
}

// An ID3v2 tag of the version with flags around body.
std::string Id3(int version, unsigned char flags, const std::string& body)
{
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           SyncSafe(static_cast<uint32_t>(body.size())) + body;
}

// A frame of version 3 (32-bit size) or 4 (7-bit bytes), flags 0.
std::string Frame(int version, const std::string& id, const std::string& data, uint16_t flags = 0)
{
    // The two forms differ once a size passes 127: 300 bytes are written 00 00 02 2C for version 4
    // and 00 00 01 2C for version 3.
    const std::string size = version == 4 ? SyncSafe(static_cast<uint32_t>(data.size()))
                                          : Be32(static_cast<uint32_t>(data.size()));
    return id + size + static_cast<char>(flags >> 8) + static_cast<char>(flags & 0xFF) + data;
}

// Parse must succeed for every tag passed here, even one whose frames give no entry: an empty list
// is not a failure.
std::string Id3Lines(const std::string& tag)
{
    TagList tags;
    EXPECT_TRUE(Id3v2Frames::Parse(Bytes(tag), tag.size(), tags));
    return Lines(tags);
}

// UTF-16LE of ASCII text.
std::string Utf16Le(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}
}

// Literals with zeros inside are given with their length, as the plain constructor would stop at
// the first zero. Some are split, such as "\x03" "Anna", because A is a hex digit and would be
// read as part of the escape.
TEST(Id3v2Frames, TextFramesOfEachVersionAndEncoding)
{
    const std::string bom = "\xFF\xFE";
    struct Case
    {
        const char* what;
        // Both extended header cases declare 6. Version 3 leaves the 4 size bytes out of that
        // number, so 10 bytes precede the first frame; version 4 counts them in, so 6 do.
        std::string tag;
        // Entries follow the order of the frames. TXXX and COMM take their description as the key,
        // a COMM without one becomes comment, and TLEN, which has no common name, keeps its ID.
        const char* expected;
    };
    // A frame's size counts its encoding byte: 6 in the 2.2 case is that byte and the five letters
    // of "Titre". Unsynchronised data loses the zero behind each FF, so 00 FF 00 E9 in the 2.4
    // frame becomes 00 FF E9. In the 2.3 tag the declared size of 4 fits only the restored data,
    // 00 FF FE 21, so the zeros must go before the frames are measured.
    const Case cases[] = {
        {"2.2: 3-byte IDs and sizes",
         Id3(2, 0, std::string("TT2\0\0\x06\0Titre", 12) + std::string("TP1\0\0\x03\0Al", 9) +
                       std::string("TCO\0\0\x05\0(17)", 11)),
         "title=Titre\nartist=Al\ngenre=Rock\n"},
        {"2.3: Latin-1, UTF-16 with a byte order mark, TXXX and COMM",
         Id3(3, 0, Frame(3, "TIT2", std::string("\0Caf\xE9", 5)) +
                       Frame(3, "TPE1", "\x01" + bom + Utf16Le("Anna") + std::string(2, '\0')) +
                       Frame(3, "TXXX", std::string("\0HUMEUR\0calme", 13)) +
                       Frame(3, "COMM", std::string("\0fre\0Un mot", 11)) +
                       Frame(3, "COMM", std::string("\0engiTunNORM\0 0000", 18)) +
                       Frame(3, "TRCK", std::string("\0" "3/12", 5)) + Frame(3, "TPOS", std::string("\0" "1", 2)) +
                       Frame(3, "TLEN", std::string("\0" "1500", 5)) + std::string(20, '\0')),
         "title=Caf\xC3\xA9\nartist=Anna\nHUMEUR=calme\ncomment=Un mot\niTunNORM= 0000\ntrack=3/12\ndisc=1\n"
         "TLEN=1500\n"},
        {"2.3: UTF-16 without a byte order mark (little-endian)",
         Id3(3, 0, Frame(3, "TALB", "\x01" + Utf16Le("Disque"))), "album=Disque\n"},
        {"2.4: UTF-16BE, UTF-8, several values, a genre number",
         Id3(4, 0, Frame(4, "TIT2", std::string("\x02\0T\0i", 5)) +
                       Frame(4, "TPE1", std::string("\x03" "Anna\0Chlo\xC3\xA9", 12)) +
                       Frame(4, "TCON", std::string("\x03" "8", 2)) + Frame(4, "TDRC", std::string("\x03" "2001", 5)) +
                       Frame(4, "TSSE", std::string("\x03" "lame", 5)) + Frame(4, "TCOM", std::string("\x03" "C", 2))),
         "title=Ti\nartist=Anna\nartist=Chlo\xC3\xA9\ngenre=Jazz\ndate=2001\nencoder=lame\ncomposer=C\n"},
        {"2.4: a frame's 4-byte data length and unsynchronisation",
         Id3(4, 0, Frame(4, "TIT2", SyncSafe(4) + std::string("\0\xFF\0\xE9", 4), 0x0003)),
         "title=\xC3\xBF\xC3\xA9\n"},
        {"2.4: a grouping byte before the data",
         Id3(4, 0, Frame(4, "TIT2", std::string("\x07\0Gr", 4), 0x0040)), "title=Gr\n"},
        {"2.3: the whole tag unsynchronised, frame headers included",
         Id3(3, 0x80, std::string("TIT2\0\0\0\x04\0\0\0\xFF\0\xFE!", 15)), "title=\xC3\xBF\xC3\xBE!\n"},
        {"2.3: an extended header (6 bytes behind its size)",
         Id3(3, 0x40, Be32(6) + std::string(6, '\0') + Frame(3, "TIT2", std::string("\0X", 2))), "title=X\n"},
        {"2.4: an extended header (its size counts itself)",
         Id3(4, 0x40, SyncSafe(6) + std::string("\x01\0", 2) + Frame(4, "TIT2", std::string("\x03X", 2))),
         "title=X\n"},
        {"a picture and a compressed frame are passed over",
         Id3(3, 0, Frame(3, "APIC", std::string("\0image/png\0\x03\0", 13) + std::string(300, '\x89')) +
                       Frame(3, "TALB", std::string("\0zz", 3), 0x0080) + Frame(3, "TIT2", std::string("\0After", 6))),
         "title=After\n"},
        {"a frame that claims to reach past the tag ends the frames",
         Id3(3, 0, Frame(3, "TIT2", std::string("\0A", 2)) + "TALB" + Be32(0x7FFFFFF0) + std::string(2, '\0') +
                       std::string("\0B", 2)),
         "title=A\n"},
        {"empty texts and unknown encodings give nothing",
         Id3(3, 0, Frame(3, "TIT2", std::string("\0", 1)) + Frame(3, "TPE1", std::string("\x09" "x", 2))), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Id3Lines(c.tag)) << c.what;

    TagList none;
    EXPECT_FALSE(Id3v2Frames::Parse(Bytes("TAG"), 3, none));
    // A tag cut short: the frames that fit.
    const std::string cut = Id3(3, 0, Frame(3, "TIT2", std::string("\0A", 2)) + Frame(3, "TALB", std::string("\0B", 2)));
    // The whole tag is 34 bytes: a 10-byte header and two frames of 12. With 33 the second frame
    // lacks its last byte and is dropped whole, although the header still declares it.
    EXPECT_EQ("title=A\n", [&] {
        TagList tags;
        Id3v2Frames::Parse(Bytes(cut), cut.size() - 1, tags);
        return Lines(tags);
    }());
}

TEST(Id3Genre, NumbersByName)
{
    EXPECT_EQ("Rock", Id3Genre::FromTcon("(17)"));
    EXPECT_EQ("Rock", Id3Genre::FromTcon("17"));
    // 191 is still turned into a name; 192 is not and comes back as its digits, so an unknown
    // number is kept.
    EXPECT_EQ("Psybient", Id3Genre::FromTcon("191"));
    EXPECT_EQ("192", Id3Genre::FromTcon("192"));
    // Text behind the number wins over it. With two numbers in a row, as in the next check, the
    // first one is used.
    EXPECT_EQ("Indie", Id3Genre::FromTcon("(17)Indie"));
    EXPECT_EQ("Rock", Id3Genre::FromTcon("(17)(18)"));
    EXPECT_EQ("(17", Id3Genre::FromTcon("(17"));
    EXPECT_EQ("Chanson", Id3Genre::FromTcon("Chanson"));
}

TEST(TagText, EveryResultIsUtf8)
{
    const auto u16 = [](const std::string& bytes, bool big) {
        return TagText::FromUtf16(Bytes(bytes), bytes.size(), big);
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A surrogate pair, a lone high and a lone low surrogate, an odd byte.
    EXPECT_EQ("\xF0\x9F\x8E\xB5", u16(std::string("\x3C\xD8\xB5\xDF", 4), false));
    // The bytes 3C D8 make 0xD83C, a high surrogate, but 0x0041 follows in place of a low one.
    // Only the surrogate is replaced; the A is not swallowed with it.
    EXPECT_EQ(fffd + "A", u16(std::string("\x3C\xD8" "A\0", 4), false));
    EXPECT_EQ(fffd, u16(std::string("\xDC\x00", 2), true));
    EXPECT_EQ("A" + fffd, u16(std::string("A\0B", 3), false));
    // FE FF means big-endian and overrides the false passed in. The zero unit at the end closes
    // the text and is not part of the result.
    EXPECT_EQ("AB", u16(std::string("\xFE\xFF\0A\0B\0\0", 8), false));  // the mark rules
    // Bad UTF-8: stray continuation bytes, an overlong form, a surrogate,
    // a sequence cut at the end.
    const std::string bad = "a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE2\x82";
    const std::string fixed = TagText::FromUtf8(Bytes(bad), bad.size());
    EXPECT_TRUE(TagText::IsUtf8(Bytes(fixed), fixed.size())) << fixed;
    // Each byte that fits no valid sequence gets a replacement of its own: one for 80, two for C0
    // AF, three for ED A0 80 and two for the cut E2 82. The letters between them survive.
    EXPECT_EQ("a" + fffd + "b" + fffd + fffd + "c" + fffd + fffd + fffd + "d" + fffd + fffd, fixed);
    // E9 followed by "t" is not valid UTF-8, so the whole text is taken as Latin-1. Text that is
    // already UTF-8, as in the next check, is not converted twice.
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", TagText::FromUtf8OrLatin1(Bytes("\xE9t\xE9"), 3));
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", TagText::FromUtf8OrLatin1(Bytes("\xC3\xA9t\xC3\xA9"), 6));
}

namespace
{
std::string ApeItem(const std::string& key, const std::string& value, uint32_t flags = 0)
{
    return Le32(static_cast<uint32_t>(value.size())) + Le32(flags) + key + '\0' + value;
}

std::string ApeLines(const std::string& items, uint32_t count, uint32_t version = 2000)
{
    ApeTag tag;
    tag.version = version;
    tag.count = count;
    TagList tags;
    tag.ParseItems(Bytes(items), items.size(), tags);
    return Lines(tags);
}
}

TEST(ApeTag, ItemsKeysAndKinds)
{
    // Flags of 2 mark the cover as binary, so it gives no entry. The zero inside the Artist value
    // separates two artists. Humeur has no common name and keeps its own spelling.
    const std::string items = ApeItem("TITLE", "\xC3\x89t\xC3\xA9") + ApeItem("Artist", std::string("Anna\0Chlo\xC3\xA9", 11)) +
                              ApeItem("Cover Art (Front)", std::string(200, '\x89'), 2) + ApeItem("Year", "2006") +
                              ApeItem("Album Artist", "Divers") + ApeItem("Humeur", "calme");
    EXPECT_EQ("title=\xC3\x89t\xC3\xA9\nartist=Anna\nartist=Chlo\xC3\xA9\ndate=2006\nalbumartist=Divers\nHumeur=calme\n",
              ApeLines(items, 6));
    // The declared count bounds the items read, and the bytes bound the
    // count: 2^32 - 1 items declared over two.
    EXPECT_EQ("title=\xC3\x89t\xC3\xA9\n", ApeLines(items, 1));
    EXPECT_EQ("title=A\ndate=B\n", ApeLines(ApeItem("Title", "A") + ApeItem("Year", "B"), 0xFFFFFFFFu));
    // An item whose value claims to reach past the tag ends the items.
    EXPECT_EQ("title=A\n", ApeLines(ApeItem("Title", "A") + Le32(0xFFFFFFF0u) + Le32(0) + "Album" + '\0' + "xx", 5));
    // Version 1: every value is text, ISO 8859-1 when not UTF-8.
    EXPECT_EQ("title=\xC3\xA9\n", ApeLines(ApeItem("Title", "\xE9", 2), 1, 1000));

    ApeTag footer;
    // 8 + 4 × 4 + 8 = 32 bytes: mark, version, size, item count, flags and 8 reserved bytes. Bit
    // 31 of the flags says that the tag has a header too.
    const std::string bytes = "APETAGEX" + Le32(2000) + Le32(40) + Le32(1) + Le32(0x80000000u) + std::string(8, '\0');
    ASSERT_TRUE(footer.ParseFooter(Bytes(bytes), bytes.size()));
    EXPECT_EQ(40u, footer.size);
    EXPECT_TRUE(footer.HasHeader());
    EXPECT_FALSE(footer.ParseFooter(Bytes(bytes), 31));
}

namespace
{
// count is separate from the list, so that a test can declare more comments than the block holds.
std::string Comments(const std::string& vendor, const std::vector<std::string>& comments, uint32_t count)
{
    std::string out = Le32(static_cast<uint32_t>(vendor.size())) + vendor + Le32(count);
    for (const std::string& c : comments)
        out += Le32(static_cast<uint32_t>(c.size())) + c;
    return out;
}
}

TEST(VorbisComment, KeysAnyCaseVendorAsEncoderLanguage)
{
    // Eleven comments give eight entries: the picture, the line without an equals sign and the one
    // with an empty key are left out. The vendor then adds encoder as the ninth.
    const std::string block = Comments("libVorbis", {"title=Été", "ARTIST=Anna", "Artist=Chloé", "TRACKNUMBER=3",
                                                     "DISCNUMBER=1", "ALBUMARTIST=Divers", "LANGUAGE=fre",
                                                     "METADATA_BLOCK_PICTURE=AAAA", "no equals sign", "=empty key",
                                                     "Humeur=calme"},
                                       11);
    VorbisComment comment;
    ASSERT_TRUE(comment.Parse(Bytes(block), block.size()));
    EXPECT_EQ("libVorbis", comment.vendor);
    EXPECT_EQ("fre", comment.language);
    EXPECT_EQ("title=Été\nartist=Anna\nartist=Chloé\ntrack=3\ndisc=1\nalbumartist=Divers\nLANGUAGE=fre\n"
              "Humeur=calme\nencoder=libVorbis\n",
              Lines(comment.tags));

    // An ENCODER comment names the encoder: the vendor is not added.
    VorbisComment named;
    const std::string withEncoder = Comments("libopus 1.3", {"ENCODER=opusenc"}, 1);
    ASSERT_TRUE(named.Parse(Bytes(withEncoder), withEncoder.size()));
    EXPECT_EQ("encoder=opusenc\n", Lines(named.tags));

    // A count of 2^32 - 1 over what the bytes hold, a comment longer than
    // the block, a vendor longer than the block.
    VorbisComment huge;
    const std::string counted = Comments("", {"TITLE=A"}, 0xFFFFFFFFu) + Le32(0x7FFFFFFF) + "ARTIST=B";
    // Parse still succeeds: the entries before the oversized comment are kept and reading stops
    // there, so ARTIST=B gives nothing.
    ASSERT_TRUE(huge.Parse(Bytes(counted), counted.size()));
    EXPECT_EQ("title=A\n", Lines(huge.tags));
    VorbisComment refused;
    const std::string vendor = Le32(1000) + "short";
    // Nothing behind an oversized vendor can be located, so here the whole block is refused.
    EXPECT_FALSE(refused.Parse(Bytes(vendor), vendor.size()));
}

TEST(RiffInfoList, ChunksToCommonKeys)
{
    // RIFF chunks start at even offsets, so a chunk of odd size is followed by a byte that its
    // size leaves out: IART holds 5 bytes and takes 6. Without that step the IDs behind it would
    // be read one byte off.
    const std::string list = "INAM" + Le32(6) + std::string("Essai\0", 6) + "IART" + Le32(5) + std::string("Anna\0", 5) +
                             '\0' + "IPRD" + Le32(4) + "Disq" + "ICRD" + Le32(4) + "2004" + "ICMS" + Le32(2) + "Jo" +
                             "IMUS" + Le32(3) + "Bob" + '\0' + "ISFT" + Le32(9) + std::string("Lavf60.3\0", 9) + '\0' +
                             "ITRK" + Le32(1) + "2" + '\0' + "ICMT" + Le32(3) + "\xE9t\xE9" + '\0' + "IGNR" +
                             Le32(0x7FFFFFFF) + "Jazz";
    TagList tags;
    RiffInfoList::Parse(Bytes(list), list.size(), tags);
    // ICMS has no common name and keeps its ID. The comment's E9 74 E9 is not UTF-8 and is read as
    // Latin-1. IGNR claims more bytes than are left, so it ends the list without an entry.
    EXPECT_EQ("title=Essai\nartist=Anna\nalbum=Disq\ndate=2004\nICMS=Jo\ncomposer=Bob\nencoder=Lavf60.3\ntrack=2\n"
              "comment=\xC3\xA9t\xC3\xA9\n",
              Lines(tags));
}
