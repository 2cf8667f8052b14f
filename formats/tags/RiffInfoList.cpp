/*
 * Walks the chunks of a RIFF INFO list and adds the non-empty texts to the tags, under a common
 * key when kKeys has the ID and under the ID itself otherwise. An ID outside printable ASCII or a
 * chunk that runs past the bytes ends the walk, and the tags added before it stay.
 */
#include "formats/tags/RiffInfoList.h"

#include <cstring>
#include <string>

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
const struct
{
    const char* id;
    const char* key;
} kKeys[] = {
    {"INAM", TagKey::Title}, {"IART", TagKey::Artist},   {"IPRD", TagKey::Album},   {"ICRD", TagKey::Date},
    {"IGNR", TagKey::Genre}, {"ICMT", TagKey::Comment},  {"ISFT", TagKey::Encoder}, {"ITRK", TagKey::Track},
    {"IPRT", TagKey::Track}, {"IMUS", TagKey::Composer},
};

bool IsIdByte(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}
}

void RiffInfoList::Parse(const unsigned char* bytes, size_t size, TagList& tags)
{
    // Counted from the tags already present, so the limit applies to what this call adds.
    const size_t limit = tags.Size() + kMaxTags;
    size_t at = 0;
    // Each chunk takes its 8-byte header: the loop ends within the bytes.
    while (at + 8 <= size && tags.Size() < limit)
    {
        const unsigned char* id = bytes + at;
        if (!IsIdByte(id[0]) || !IsIdByte(id[1]) || !IsIdByte(id[2]) || !IsIdByte(id[3]))
            return;
        const uint32_t length = ByteOrder::Le32(bytes + at + 4);
        at += 8;
        if (length > size - at)
            return;
        const std::string text = TagText::FromUtf8OrLatin1(bytes + at, length);
        // A text of 5 bytes moves on by 6. If the last pad byte is absent, at ends one past size
        // and the loop test stops there.
        at += length + (length & 1);
        if (text.empty())
            continue;
        const char* key = nullptr;
        for (const auto& k : kKeys)
        {
            if (std::memcmp(id, k.id, 4) == 0)
                key = k.key;
        }
        tags.Add(key != nullptr ? std::string(key) : std::string(reinterpret_cast<const char*>(id), 4), text);
    }
}
