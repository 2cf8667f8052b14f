#ifndef VIMETRA_FORMATS_MATROSKA_SEGMENTREADER_H
#define VIMETRA_FORMATS_MATROSKA_SEGMENTREADER_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "formats/tags/TagBudget.h"
#include "formats/matroska/EbmlWalk.h"
#include "formats/matroska/MatroskaTag.h"
#include "formats/matroska/MatroskaTrack.h"
#include "formats/matroska/TrackStatistics.h"

struct BlockScan;

// Reads the parts of a Matroska Segment that describe it: SeekHead, Info,
// Tracks and Tags, met in order before the first Cluster or reached
// through the SeekHeads. Each master is read through a table of the child
// elements read in it, a row each; other children are stepped over.
class SegmentReader
{
public:
    // The Segment's data runs from dataStart to dataEnd (kUnknownEnd for
    // an unknown size).
    SegmentReader(EbmlWalk& walker, uint64_t dataStart, uint64_t dataEnd);

    // Reads the Segment's children in order up to the first Cluster, then
    // what the SeekHeads point to and has not been read yet.
    void Read();

    // Bytes up to the Segment's declared end, as the whole file had them:
    // the file's length when the Segment's size is unknown.
    uint64_t DeclaredLength() const;

    // kbit/s that the frame headers of a track's blocks in the first Cluster
    // state, read with parse, when they all state the same; 0 otherwise.
    // Only the start of the first Cluster is read: a few blocks.
    uint32_t FrameBitrate(uint64_t number, uint32_t (*parse)(const unsigned char*, size_t));

    // Where no Duration is declared: the time of the last block of the last
    // Cluster, found in the last bytes of the file, as the duration. False
    // when none is found.
    bool MeasureDuration();

    // Frames per second of a track without DefaultDuration, from the times
    // of its blocks among the first elements of the first Cluster; 0 when
    // fewer than two blocks are found or they share one time.
    double MeasuredFrameRate(uint64_t number);

    // The statistics of the track of that UID; nullptr when no tag has them.
    const TrackStatistics* StatisticsOf(uint64_t uid) const;

    bool tracksComplete = false;
    bool hasDuration = false;
    double duration = 0.0;  // seconds
    bool durationMeasured = false;  // from the last Cluster, none declared
    uint64_t timestampScale = 1000000;  // ns per timestamp unit
    std::vector<MatroskaTrack> tracks;
    std::vector<TrackStatistics> statistics;
    // The Tags' SimpleTags (but those of no value) and the Info's texts.
    std::vector<MatroskaTag> tags;
    std::string title;       // Info/Title
    std::string writingApp;  // Info/WritingApp
    TagBudget tagBudget;

private:
    // A child of the Segment that is read, and how.
    struct TopLevelRow
    {
        const libebml::EbmlCallbacks* element;      // null ends the table
        bool (SegmentReader::*read)(uint64_t end);  // true when read to its end
        // When set, only the first element of the kind is read, and this
        // member tells whether it has been.
        bool SegmentReader::*readOnce;
    };
    static const TopLevelRow kTopLevel[];

    // Walks the first elements of the first Cluster through the scan;
    // false when no Cluster was met.
    bool ScanFirstCluster(BlockScan& scan);
    EbmlWalk::After TopLevel(libebml::EbmlElement& element, uint64_t position, uint64_t stop);
    bool ReadSeekHead(uint64_t end);
    bool ReadInfo(uint64_t end);
    bool ReadTracks(uint64_t end);
    bool ReadTags(uint64_t end);

    // The lists: one row each, for the element the list is made of.
    static const EbmlField<SegmentReader> kSeekHeadFields[];
    static const EbmlField<SegmentReader> kTracksFields[];
    static const EbmlField<SegmentReader> kTagsFields[];
    static EbmlWalk::After ReadSeek(EbmlWalk& walk, libebml::EbmlElement& element, uint64_t start, uint64_t stop,
                                    SegmentReader& segment);
    static EbmlWalk::After ReadTrackEntry(EbmlWalk& walk, libebml::EbmlElement& element, uint64_t start, uint64_t stop,
                                          SegmentReader& segment);
    static EbmlWalk::After ReadTag(EbmlWalk& walk, libebml::EbmlElement& element, uint64_t start, uint64_t stop,
                                   SegmentReader& segment);

    EbmlWalk& walk;
    const uint64_t segmentStart;
    const uint64_t segmentEnd;
    bool tracksRead = false;
    bool entriesComplete = true;  // every TrackEntry read to its end
    uint64_t clusterStart = 0;    // the first Cluster's data; 0: none met
    uint64_t clusterEnd = 0;
    std::set<uint64_t> done;      // positions of the top-level elements read
    std::vector<uint64_t> seeks;  // positions the SeekHeads give
};

#endif
