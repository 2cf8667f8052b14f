/*
 * Turns the descriptors into pairs of name and value text, and maps names to the common tag keys.
 * Parse walks the data once, bounded by its size and the budget, with ValueText converting each
 * value by its type. A second pass settles the track numbers, since only the full list shows
 * whether WM/TrackNumber is there. Parse does not call KeyOf: the list keeps the file's names, and
 * mapping them is left to the caller.
 */
#include "formats/asf/AsfExtendedContentDescription.h"

#include <cstdint>
#include <strings.h>

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagBudget.h"
#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
using ByteOrder::Le16;

struct KeyRow
{
    const char* name;
    const char* key;
};

const KeyRow kKeys[] = {
    {"WM/AlbumTitle", TagKey::Album},
    {"WM/AlbumArtist", TagKey::AlbumArtist},
    {"WM/Year", TagKey::Date},
    {"WM/TrackNumber", TagKey::Track},
    {"WM/Track", TagKey::Track},
    {"WM/PartOfSet", TagKey::Disc},
    {"WM/Genre", TagKey::Genre},
    {"WM/Composer", TagKey::Composer},
    {"WM/EncodingSettings", TagKey::Encoder},
    {"WM/ToolName", TagKey::Encoder},
    {"Title", TagKey::Title},
    {"Author", TagKey::Artist},
    {"Description", TagKey::Comment},
};

// Text of a value; false for the types that are no text.
bool ValueText(unsigned type, const unsigned char* value, size_t length, std::string& text)
{
    uint64_t number = 0;
    switch (type)
    {
    case 0: text = TagText::FromUtf16UntilZero(value, length, false); return true;
    case 2:
    case 3:
        // A number whose length does not match its type is refused, which makes Parse skip that
        // descriptor but not fail.
        if (length != 4)
            return false;
        number = ByteOrder::Le32(value);
        break;
    case 4:
        if (length != 8)
            return false;
        number = ByteOrder::Le64(value);
        break;
    case 5:
        if (length != 2)
            return false;
        number = Le16(value);
        break;
    default: return false;
    }
    // A BOOL becomes "1" for any value but zero; the other numbers are written in decimal as they
    // are.
    text = std::to_string(type == 2 ? (number != 0 ? 1 : 0) : number);
    return true;
}

}

std::string AsfExtendedContentDescription::KeyOf(const std::string& name)
{
    // Case does not matter here: "wm/year" also gives TagKey::Date.
    for (const KeyRow& row : kKeys)
        if (strcasecmp(name.c_str(), row.name) == 0)
            return row.key;
    return name;
}

bool AsfExtendedContentDescription::Parse(const unsigned char* bytes, size_t size, TagBudget& budget)
{
    descriptors.clear();
    if (size < 2)
        return false;
    const unsigned count = Le16(bytes);
    size_t at = 2;
    bool trackNumber = false;
    bool whole = true;
    // Each descriptor takes 6 bytes at least: at most size / 6 steps.
    for (unsigned i = 0; i < count && !budget.Spent(); ++i)
    {
        // at never exceeds size, so the subtractions cannot wrap. Behind the name length there
        // must be room for the name and 4 bytes of value type and length: with 20 bytes left, a
        // name of 14 just fits.
        const size_t nameLength = size - at >= 2 ? Le16(bytes + at) : 0;
        if (size - at < 2 || size - at - 2 < nameLength + 4u)
        {
            whole = false;
            break;
        }
        const unsigned char* name = bytes + at + 2;
        const unsigned type = Le16(name + nameLength);
        const size_t valueLength = Le16(name + nameLength + 2);
        const unsigned char* value = name + nameLength + 4;
        if (static_cast<size_t>(bytes + size - value) < valueLength)
        {
            whole = false;
            break;
        }
        // Moved on before the checks that skip a descriptor, so that continue still lands on the
        // next one.
        at = static_cast<size_t>(value - bytes) + valueLength;
        std::string text;
        const std::string key = TagText::FromUtf16UntilZero(name, nameLength, false);
        // The budget is asked last, so descriptors without a name or usable text are not charged
        // to it.
        if (key.empty() || !ValueText(type, value, valueLength, text) || text.empty() ||
            !budget.Take(key.size() + text.size()))
            continue;
        // Set only for a descriptor that was kept; an unusable WM/TrackNumber does not displace
        // WM/Track.
        trackNumber = trackNumber || key == "WM/TrackNumber";
        descriptors.emplace_back(key, text);
    }
    // WM/Track counts from 0; WM/TrackNumber, from 1, wins where both are.
    for (auto it = descriptors.begin(); it != descriptors.end();)
    {
        uint64_t number = 0;
        if (it->first != "WM/Track")
            ++it;
        else if (trackNumber || !TagText::ToNumber(it->second, 9, number))
            it = descriptors.erase(it);
        else
        {
            // A WM/Track of "0" becomes "1".
            it->second = std::to_string(number + 1);
            ++it;
        }
    }
    // Descriptors read before an overrun stay in the list, and stopping on a spent budget alone
    // still gives true.
    return whole;
}
