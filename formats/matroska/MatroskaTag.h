#ifndef VIMETRA_FORMATS_MATROSKA_MATROSKATAG_H
#define VIMETRA_FORMATS_MATROSKA_MATROSKATAG_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/TagList.h"

// One Tag of a Matroska Segment: its Targets (TargetTypeValue, 50 when
// absent: 70 collection, 60 season or volume, 50 album or film, 40 part,
// 30 track or chapter, 20 and 10 below; and the UIDs of tracks, editions,
// chapters or attachments it is about) and its SimpleTags in the file's
// order, a nested SimpleTag named "PARENT/CHILD".
struct MatroskaTag
{
    uint64_t level = 50;
    std::vector<uint64_t> trackUids;
    bool otherTargets = false;  // edition, chapter or attachment UIDs
    std::vector<std::pair<std::string, std::string>> simple;

    // About the whole Segment: no UID names a part of it.
    bool Global() const { return trackUids.empty() && !otherTargets; }

    // The common key of a SimpleTag name where it has one (TITLE, ARTIST,
    // ALBUM, ALBUM_ARTIST, DATE_RELEASED, DATE_RECORDED, DATE, PART_NUMBER,
    // DISC, GENRE, COMMENT, COMPOSER, ENCODER), else the name itself.
    static std::string KeyOf(const std::string& name);
    // The statistics tags that mkvmerge and ffmpeg write for each track
    // (BPS, DURATION, NUMBER_OF_FRAMES, NUMBER_OF_BYTES, _STATISTICS_*):
    // figures for the bitrates, no tags to show.
    static bool IsStatistic(const std::string& name);

    // The Segment's tags from its Tags, after the Info's title and writing
    // application. A file that has global tags at level 30 is a track of
    // the album at 50: TITLE and ARTIST of level 50 are then the album and
    // its artist, its TOTAL_PARTS the total of the track number, and its
    // PART_NUMBER the disc. Global tags at other levels keep their names.
    static TagList FileTags(const std::vector<MatroskaTag>& tags, const std::string& title,
                            const std::string& writingApp);
    // The tags that name the track of uid, in the common keys.
    static TagList TrackTags(const std::vector<MatroskaTag>& tags, uint64_t uid);
};

#endif
