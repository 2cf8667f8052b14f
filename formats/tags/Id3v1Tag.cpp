/*
 * Reads the fixed 128-byte block at the end of a file into plain fields and hands them on as tags.
 * Read fetches the last kSize bytes and passes them to Parse, which cuts out the fields with
 * Field. The strings keep their raw ISO 8859-1 bytes until AddTo converts them to UTF-8.
 */
#include "formats/tags/Id3v1Tag.h"

#include <cstring>

#include "formats/io/ByteSource.h"
#include "formats/tags/Id3Genre.h"
#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
// A fixed field: up to the first zero byte, trailing spaces dropped.
std::string Field(const unsigned char* bytes, size_t size)
{
    const void* zero = std::memchr(bytes, 0, size);
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - bytes) : size;
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}
}

bool Id3v1Tag::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || std::memcmp(bytes, "TAG", 3) != 0)
        return false;
    title = Field(bytes + 3, 30);
    artist = Field(bytes + 33, 30);
    album = Field(bytes + 63, 30);
    year = Field(bytes + 93, 4);
    // ID3v1.1: a zero byte before a track number that is not 0.
    const bool numbered = bytes[125] == 0 && bytes[126] != 0;
    // With a track number the comment covers bytes 97 to 124, which keeps the zero at 125 and the
    // number at 126 out of it.
    comment = Field(bytes + 97, numbered ? 28 : 30);
    track = numbered ? bytes[126] : 0;
    genre = bytes[127];
    return true;
}

bool Id3v1Tag::Read(ByteSource& source, uint64_t length)
{
    unsigned char bytes[kSize];
    // The length test has to come first: for a shorter file length - kSize would wrap around.
    return length >= kSize && source.ReadAt(length - kSize, bytes, sizeof bytes) == sizeof bytes &&
           Parse(bytes, sizeof bytes);
}

void Id3v1Tag::AddTo(TagList& tags) const
{
    const std::pair<const char*, const std::string*> fields[] = {
        {TagKey::Title, &title}, {TagKey::Artist, &artist}, {TagKey::Album, &album},
        {TagKey::Date, &year},   {TagKey::Comment, &comment},
    };
    for (const auto& field : fields)
    {
        if (!field.second->empty())
            tags.Add(field.first, TagText::FromLatin1(reinterpret_cast<const unsigned char*>(field.second->data()),
                                                      field.second->size()));
    }
    if (track != 0)
        tags.Add(TagKey::Track, std::to_string(track));
    // An index of 192 or more has no name, so the default 255 adds no genre.
    if (Id3Genre::Name(genre) != nullptr)
        tags.Add(TagKey::Genre, Id3Genre::Name(genre));
}
