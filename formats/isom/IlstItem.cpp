#include "formats/isom/IlstItem.h"

#include <cstdint>
#include <cstring>

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"
#include "formats/tags/Id3Genre.h"
#include "model/TagList.h"

namespace
{
using ByteOrder::Be16;
using ByteOrder::Be32;

struct KeyRow
{
    const char* type;
    const char* key;
};

// "\251" is the © (0xA9) that opens the codes of texts.
const KeyRow kKeys[] = {
    {"\251nam", TagKey::Title},   {"\251ART", TagKey::Artist},   {"aART", TagKey::AlbumArtist},
    {"\251alb", TagKey::Album},   {"\251day", TagKey::Date},     {"trkn", TagKey::Track},
    {"disk", TagKey::Disc},       {"\251gen", TagKey::Genre},    {"gnre", TagKey::Genre},
    {"\251cmt", TagKey::Comment}, {"\251wrt", TagKey::Composer}, {"\251too", TagKey::Encoder},
    {"\251swr", TagKey::Encoder},
};

// The text of a "n/total" pair, "n" without a total; "" for neither.
std::string Numbered(const unsigned char* value, size_t size)
{
    if (size < 4)
        return std::string();
    const unsigned number = Be16(value + 2);
    const unsigned total = size >= 6 ? Be16(value + 4) : 0;
    if (number == 0 && total == 0)
        return std::string();
    return total != 0 ? std::to_string(number) + "/" + std::to_string(total) : std::to_string(number);
}

bool Integer(const unsigned char* value, size_t size, bool isSigned, std::string& text)
{
    if (size != 1 && size != 2 && size != 3 && size != 4 && size != 8)
        return false;
    uint64_t number = 0;
    for (size_t i = 0; i < size; ++i)
        number = number << 8 | value[i];
    if (isSigned && (value[0] & 0x80) != 0)
    {
        // Sign-extend from size bytes.
        if (size < 8)
            number |= ~uint64_t{0} << (8 * size);
        text = std::to_string(static_cast<int64_t>(number));
    }
    else
        text = std::to_string(number);
    return true;
}
}

std::string IlstItem::KeyOf(const char* type)
{
    for (const KeyRow& row : kKeys)
        if (std::memcmp(row.type, type, 4) == 0)
            return row.key;
    // The code's bytes as ISO 8859-1 letters, as the © stands for.
    std::string name;
    for (int i = 0; i < 4; ++i)
        TagText::Append(name, static_cast<unsigned char>(type[i]));
    return name;
}

bool IlstItem::IsPicture(const char* type)
{
    return std::memcmp(type, "covr", 4) == 0;
}

bool IlstItem::Parse(const char* type, const unsigned char* bytes, size_t size)
{
    key = KeyOf(type);
    values.clear();
    const bool freeForm = std::memcmp(type, "----", 4) == 0;
    const bool numbered = std::memcmp(type, "trkn", 4) == 0 || std::memcmp(type, "disk", 4) == 0;
    const bool genre = std::memcmp(type, "gnre", 4) == 0;
    bool named = false;
    // The boxes of the payload, each within what is left of it: a box that
    // declares more ends the item there.
    for (size_t at = 0; size - at >= 8;)
    {
        const uint32_t boxSize = Be32(bytes + at);
        if (boxSize < 8 || boxSize > size - at)
            break;
        const unsigned char* box = bytes + at;
        at += boxSize;
        if (boxSize < 12)
            continue;
        const unsigned char* body = box + 12;
        const size_t bodySize = boxSize - 12;
        if (std::memcmp(box + 4, "name", 4) == 0 && freeForm)
        {
            key = TagText::FromUtf8UntilZero(body, bodySize);
            named = !key.empty();
            continue;
        }
        if (std::memcmp(box + 4, "data", 4) != 0 || boxSize < 16)
            continue;
        // type(4) locale(4), then the value
        const uint32_t kind = Be32(box + 8) & 0xFFFFFF;
        const unsigned char* value = box + 16;
        const size_t valueSize = boxSize - 16;
        std::string text;
        if (numbered)
            text = Numbered(value, valueSize);
        else if (genre)
        {
            const char* name = valueSize >= 2 && Be16(value) >= 1 ? Id3Genre::Name(Be16(value) - 1u) : nullptr;
            if (name != nullptr)
                text = name;
        }
        else if (kind == 1)
            text = TagText::FromUtf8UntilZero(value, valueSize);
        else if (kind == 2)
            text = TagText::FromUtf16UntilZero(value, valueSize, true);
        else if (kind == 21 || kind == 22)
            Integer(value, valueSize, kind == 21, text);
        // Other kinds (pictures, binary data) are not texts.
        if (!text.empty())
            values.push_back(text);
    }
    // A free-form item without its name has no key to show.
    if (freeForm && !named)
        values.clear();
    return !values.empty();
}
