/*
 * Reads an APE tag in two steps: ParseFooter takes version, size and count from the footer, then
 * ParseItems uses version and count to walk the items and add their texts to a TagList. The caller
 * locates the item bytes between the two calls, with the help of size. Damaged or cut items end
 * the walk, and the tags added before them stay.
 */
#include "formats/tags/ApeTag.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
const struct
{
    const char* name;
    const char* key;
} kKeys[] = {
    {"Title", TagKey::Title},
    {"Artist", TagKey::Artist},
    {"Album", TagKey::Album},
    {"Album Artist", TagKey::AlbumArtist},
    {"AlbumArtist", TagKey::AlbumArtist},
    {"Year", TagKey::Date},
    {"Track", TagKey::Track},
    {"Disc", TagKey::Disc},
    {"Genre", TagKey::Genre},
    {"Comment", TagKey::Comment},
    {"Composer", TagKey::Composer},
    {"Encoder", TagKey::Encoder},
};

// Keys are compared without regard to case.
std::string KeyOf(const std::string& name)
{
    for (const auto& k : kKeys)
    {
        if (strcasecmp(name.c_str(), k.name) == 0)
            return k.key;
    }
    // An unlisted name becomes the key itself, in its original spelling.
    return name;
}
}

bool ApeTag::ParseFooter(const unsigned char* bytes, size_t available)
{
    // The length test comes first so that the comparison and the reads below stay within bytes.
    if (available < kFooterSize || std::memcmp(bytes, "APETAGEX", 8) != 0)
        return false;
    version = ByteOrder::Le32(bytes + 8);
    size = ByteOrder::Le32(bytes + 12);
    count = ByteOrder::Le32(bytes + 16);
    flags = ByteOrder::Le32(bytes + 20);
    // A size below the footer's own 32 bytes is refused, so a caller can subtract kFooterSize
    // without wrapping.
    return size >= kFooterSize;
}

void ApeTag::ParseItems(const unsigned char* bytes, size_t available, TagList& tags) const
{
    // The limit is relative to what tags already holds: with 10 entries on entry, the walk stops
    // at 1034.
    const size_t limit = tags.Size() + kMaxTags;
    size_t at = 0;
    // Each item takes 9 bytes at least: the loop ends within the bytes,
    // whatever count declares.
    for (uint32_t item = 0; item < count && at + 9 <= available && tags.Size() < limit; ++item)
    {
        const uint32_t valueSize = ByteOrder::Le32(bytes + at);
        const uint32_t itemFlags = ByteOrder::Le32(bytes + at + 4);
        const unsigned char* key = bytes + at + 8;
        // The search is confined to the bytes at hand, so a key without its zero byte ends the
        // walk. Once one is found, valueAt is at most available and the subtraction below cannot
        // wrap.
        const void* zero = std::memchr(key, 0, available - at - 8);
        if (zero == nullptr)
            return;
        const size_t keySize = static_cast<size_t>(static_cast<const unsigned char*>(zero) - key);
        const size_t valueAt = at + 8 + keySize + 1;
        // A value that claims to reach past the tag ends the items.
        if (keySize == 0 || valueSize > available - valueAt)
            return;
        // Moving on before the kind is tested lets the continue below skip a value without losing
        // the place.
        at = valueAt + valueSize;
        // Version 1 knows no kinds: every value is text.
        if (version >= 2000 && ((itemFlags >> 1) & 3) != 0)
            continue;
        const std::string name = TagText::FromLatin1(key, keySize);
        const std::string mapped = KeyOf(name);
        const unsigned char* value = bytes + valueAt;
        size_t from = 0;
        // Value "A", zero, "B" has size 3: the passes find to = 1 and to = 3, adding "A" and "B",
        // then from = 4 ends the loop. Empty pieces add nothing, and every piece of one item goes
        // under the same key.
        while (from <= valueSize && tags.Size() < limit)
        {
            const void* end = std::memchr(value + from, 0, valueSize - from);
            const size_t to = end != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(end) - value)
                                             : valueSize;
            if (to > from)
                tags.Add(mapped, version >= 2000 ? TagText::FromUtf8(value + from, to - from)
                                                 : TagText::FromUtf8OrLatin1(value + from, to - from));
            from = to + 1;
        }
    }
}
