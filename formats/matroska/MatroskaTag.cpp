/*
 * Turns the Tags read from a Segment into lists to show, one for the file and one per track. A Tag
 * without UIDs feeds the file's list, one that names a track's UID feeds that track's. Both paths
 * drop the statistics through Shown and take common keys from KeyOf, but only the file's list
 * weighs the target level.
 */
#include "formats/matroska/MatroskaTag.h"

#include <algorithm>
#include <cstring>

namespace
{
struct KeyRow
{
    const char* name;
    const char* key;
};

// The names of the Matroska tagging document and those that ffmpeg writes
// (ALBUM, ALBUM_ARTIST, DATE, DISC).
const KeyRow kKeys[] = {
    {"TITLE", TagKey::Title},        {"ARTIST", TagKey::Artist},
    {"ALBUM", TagKey::Album},        {"ALBUM_ARTIST", TagKey::AlbumArtist},
    {"DATE_RELEASED", TagKey::Date}, {"DATE_RECORDED", TagKey::Date},
    {"DATE", TagKey::Date},          {"PART_NUMBER", TagKey::Track},
    {"DISC", TagKey::Disc},          {"GENRE", TagKey::Genre},
    {"COMMENT", TagKey::Comment},    {"COMPOSER", TagKey::Composer},
    {"ENCODER", TagKey::Encoder},
};

const uint64_t kTrackLevel = 30;
const uint64_t kAlbumLevel = 50;

// The statistics stay out, nested under them included.
bool Shown(const std::string& name)
{
    // Only the part before the first '/' is tested: "BPS/X" is hidden, "TITLE/BPS" is shown.
    // Without a '/', find gives npos and substr keeps the whole name.
    return !MatroskaTag::IsStatistic(name.substr(0, name.find('/')));
}
}

std::string MatroskaTag::KeyOf(const std::string& name)
{
    // The comparison is exact, case included, so a nested name such as "ARTIST/X" comes back
    // unchanged.
    for (const KeyRow& row : kKeys)
        if (name == row.name)
            return row.key;
    return name;
}

bool MatroskaTag::IsStatistic(const std::string& name)
{
    return name == "BPS" || name == "DURATION" || name == "NUMBER_OF_FRAMES" || name == "NUMBER_OF_BYTES" ||
           name.compare(0, 12, "_STATISTICS_") == 0;
}

TagList MatroskaTag::FileTags(const std::vector<MatroskaTag>& tags, const std::string& title,
                              const std::string& writingApp)
{
    TagList list;
    list.AddOnce(TagKey::Title, title);
    list.AddOnce(TagKey::Encoder, writingApp);
    const bool album = std::any_of(tags.begin(), tags.end(),
                                   [](const MatroskaTag& tag) { return tag.Global() && tag.level == kTrackLevel; });
    // The total is sought in a pass of its own because the album's Tag may come after the track's
    // in the file. The first non-empty TOTAL_PARTS wins.
    std::string total;
    if (album)
        for (const MatroskaTag& tag : tags)
            for (const auto& simple : tag.simple)
                if (tag.Global() && tag.level == kAlbumLevel && simple.first == "TOTAL_PARTS" && total.empty())
                    total = simple.second;
    for (const MatroskaTag& tag : tags)
    {
        if (!tag.Global())
            continue;
        for (const auto& simple : tag.simple)
        {
            const std::string& name = simple.first;
            if (!Shown(name))
                continue;
            // This raw name stays the key for levels other than 30 and 50.
            std::string key = name;
            std::string value = simple.second;
            if (tag.level == kAlbumLevel && album)
            {
                if (name == "TITLE")
                    key = TagKey::Album;
                else if (name == "ARTIST")
                    key = TagKey::AlbumArtist;
                else if (name == "PART_NUMBER")
                    key = TagKey::Disc;
                else if (name == "TOTAL_PARTS" && !total.empty())
                    continue;  // with the track number
                else
                    key = KeyOf(name);
            }
            else if (tag.level == kTrackLevel && album && name == "PART_NUMBER" && !total.empty())
            {
                key = TagKey::Track;
                // Part "3" of total "12" becomes "3/12". With no total, KeyOf below still gives
                // the track key and the number stands alone.
                value += "/" + total;
            }
            else if (tag.level == kAlbumLevel || tag.level == kTrackLevel)
                key = KeyOf(name);
            list.AddOnce(key, value);
        }
    }
    return list;
}

TagList MatroskaTag::TrackTags(const std::vector<MatroskaTag>& tags, uint64_t uid)
{
    TagList list;
    // 0 is the default of a track whose UID was not read, so it identifies no track.
    if (uid == 0)
        return list;
    for (const MatroskaTag& tag : tags)
    {
        if (std::find(tag.trackUids.begin(), tag.trackUids.end(), uid) == tag.trackUids.end())
            continue;
        for (const auto& simple : tag.simple)
            if (Shown(simple.first))
                list.AddOnce(KeyOf(simple.first), simple.second);
    }
    return list;
}
