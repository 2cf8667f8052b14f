/*
 * Maps four-character chunk identifiers to tag keys through one table, which both IsText and Parse
 * consult by way of KeyOf, so a new row extends both. Parse ignores unknown identifiers and adds
 * nothing for empty text.
 */
#include "formats/tags/AiffTextChunk.h"

#include <cstring>

#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
const struct
{
    const char* id;
    const char* key;
} kKeys[] = {
    {"NAME", TagKey::Title},
    {"AUTH", TagKey::Artist},
    {"(c) ", "(c)"},
    {"ANNO", TagKey::Comment},
};

const char* KeyOf(const char id[4])
{
    for (const auto& k : kKeys)
    {
        // Exactly four bytes are compared because id need not end in a zero byte.
        if (std::memcmp(id, k.id, 4) == 0)
            return k.key;
    }
    return nullptr;
}
}

bool AiffTextChunk::IsText(const char id[4])
{
    return KeyOf(id) != nullptr;
}

void AiffTextChunk::Parse(const char id[4], const unsigned char* bytes, size_t size, TagList& tags)
{
    const char* key = KeyOf(id);
    if (key == nullptr)
        return;
    const std::string text = TagText::FromUtf8OrLatin1(bytes, size);
    if (!text.empty())
        tags.Add(key, text);
}
