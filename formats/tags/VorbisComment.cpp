/*
 * Turns the bytes of a Vorbis comment block into a tag list, a vendor text and a language. One
 * pass moves an offset over length-prefixed fields, testing each length against the bytes left
 * before it reads the text. Keys in the table get the program's common names, others keep their
 * spelling. The vendor is read first but added last, when it is known whether a comment named the
 * encoder.
 */
#include "formats/tags/VorbisComment.h"

#include <cstring>
#include <strings.h>

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"

namespace
{
const struct
{
    const char* name;
    const char* key;
} kKeys[] = {
    {"TITLE", TagKey::Title},
    {"ARTIST", TagKey::Artist},
    {"ALBUM", TagKey::Album},
    {"ALBUMARTIST", TagKey::AlbumArtist},
    {"ALBUM ARTIST", TagKey::AlbumArtist},
    {"DATE", TagKey::Date},
    {"TRACKNUMBER", TagKey::Track},
    {"DISCNUMBER", TagKey::Disc},
    {"GENRE", TagKey::Genre},
    {"COMMENT", TagKey::Comment},
    {"COMPOSER", TagKey::Composer},
    {"ENCODER", TagKey::Encoder},
};

std::string KeyOf(const std::string& name)
{
    for (const auto& k : kKeys)
    {
        if (strcasecmp(name.c_str(), k.name) == 0)
            return k.key;
    }
    return name;
}
}

bool VorbisComment::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 4)
        return false;
    const uint32_t vendorSize = ByteOrder::Le32(bytes);
    // Comparing with size - 4 avoids a sum that could wrap; the test above keeps the subtraction
    // from going below zero.
    if (vendorSize > size - 4)
        return false;
    vendor = TagText::FromUtf8(bytes + 4, vendorSize);
    size_t at = 4 + vendorSize;
    bool encoderNamed = false;
    if (at + 4 <= size)
    {
        const uint32_t count = ByteOrder::Le32(bytes + at);
        at += 4;
        for (uint32_t i = 0; i < count && at + 4 <= size && tags.Size() < kMaxTags; ++i)
        {
            const uint32_t length = ByteOrder::Le32(bytes + at);
            at += 4;
            if (length > size - at)
                break;
            const unsigned char* comment = bytes + at;
            at += length;
            const void* equals = std::memchr(comment, '=', length);
            // Without a key there is no tag. The offset already stands behind this comment, so the
            // loop can go on.
            if (equals == nullptr || equals == comment)
                continue;
            const size_t keySize = static_cast<size_t>(static_cast<const unsigned char*>(equals) - comment);
            const std::string name = TagText::FromUtf8(comment, keySize);
            if (strcasecmp(name.c_str(), "METADATA_BLOCK_PICTURE") == 0 || strcasecmp(name.c_str(), "COVERART") == 0)
                continue;
            // "DATE=1999" has length 9 and keySize 4: the value is the 9 - 4 - 1 = 4 bytes from
            // offset 5.
            const std::string value = TagText::FromUtf8(comment + keySize + 1, length - keySize - 1);
            if (strcasecmp(name.c_str(), "LANGUAGE") == 0 && language.empty())
                language = value;
            const std::string key = KeyOf(name);
            encoderNamed = encoderNamed || key == TagKey::Encoder;
            tags.Add(key, value);
        }
    }
    if (!encoderNamed && !vendor.empty() && tags.Size() < kMaxTags)
        tags.Add(TagKey::Encoder, vendor);
    return true;
}
