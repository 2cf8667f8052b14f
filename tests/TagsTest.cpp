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
    return text + std::string(width - text.size(), pad);
}

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}
}

TEST(Id3v1Tag, FieldsOfVersionsOneAndOnePointOne)
{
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
