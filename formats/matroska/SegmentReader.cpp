#include "formats/matroska/SegmentReader.h"

#include "formats/tags/TagText.h"
#include "formats/matroska/ClusterTail.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <matroska/KaxBlock.h>
#include <matroska/KaxCluster.h>
#include <matroska/KaxInfo.h>
#include <matroska/KaxInfoData.h>
#include <matroska/KaxSeekHead.h>
#include <matroska/KaxSegment.h>
#include <matroska/KaxSemantic.h>
#include <matroska/KaxTag.h>
#include <matroska/KaxTags.h>
#include <matroska/KaxTrackAudio.h>
#include <matroska/KaxTrackEntryData.h>
#include <matroska/KaxTrackVideo.h>
#include <matroska/KaxTracks.h>

using libebml::EbmlElement;
namespace kax = libmatroska;
using After = EbmlWalk::After;
using Step = EbmlWalk::Step;

// What the blocks of one track in the first Cluster say: of the bitrate,
// through parse, or of their times, kept in times when parse is null.
struct BlockScan
{
    uint64_t number;
    uint32_t (*parse)(const unsigned char*, size_t);
    uint32_t found;
    bool mixed;
    std::vector<int> times;
};

namespace
{
const uint64_t kUnknownEnd = EbmlWalk::kUnknownEnd;
const size_t kMaxTracks = 128;
// SeekHead entries followed (SeekHeads, Info, Tracks, Tags), all in all.
const unsigned kMaxSeeks = 64;
const size_t kMaxTagTargets = 16;
// Elements of the first Cluster looked at for the frame headers of
// constant-bitrate audio and the times of video frames.
const unsigned kMaxBlocks = 64;
// Longest tag value, track name or title read; a longer one is passed over.
const uint64_t kMaxTagText = 1 << 16;
// SimpleTags nested deeper than this under a SimpleTag are passed over.
const unsigned kMaxTagDepth = 4;

// A text element as valid UTF-8; false when it cannot be read.
bool ReadUtf8(EbmlWalk& walk, EbmlElement& element, std::string& text)
{
    std::string bytes;
    if (!walk.ReadText(element, bytes, kMaxTagText))
        return false;
    text = TagText::FromUtf8UntilZero(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return true;
}

// ---- Info ----

struct SegmentInfo
{
    uint64_t scale = 1000000;  // ns per timestamp unit, the format's default
    double units = 0.0;
    bool hasUnits = false;
    std::string title;
    std::string writingApp;
};

template <std::string SegmentInfo::*Field>
After ReadInfoText(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, SegmentInfo& info)
{
    ReadUtf8(walk, element, info.*Field);
    return After::Skip;
}

After ReadDuration(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, SegmentInfo& info)
{
    info.hasUnits = walk.ReadValue(element, info.units);
    return After::Skip;
}

const EbmlField<SegmentInfo> kInfoFields[] = {
    {&EBML_INFO(kax::KaxTimecodeScale), EbmlWalk::Store<&SegmentInfo::scale>},
    {&EBML_INFO(kax::KaxDuration), ReadDuration},
    {&EBML_INFO(kax::KaxTitle), ReadInfoText<&SegmentInfo::title>},
    {&EBML_INFO(kax::KaxWritingApp), ReadInfoText<&SegmentInfo::writingApp>},
    {nullptr, nullptr},
};

// ---- SeekHead ----

struct SeekEntry
{
    uint64_t id = 0;
    uint64_t position = kUnknownEnd;  // from the Segment's data
};

// The ID as its bytes stand, marker bits included, as libebml's IDs hold it.
After ReadSeekId(EbmlWalk& walk, EbmlElement& element, uint64_t start, uint64_t, SeekEntry& entry)
{
    if (element.GetSize() > 4)
        return After::Skip;
    unsigned char bytes[4];
    const size_t size = static_cast<size_t>(element.GetSize());
    walk.io.setFilePointer(static_cast<::int64>(start));
    if (walk.io.read(bytes, size) == size)
    {
        entry.id = 0;
        for (size_t i = 0; i < size; ++i)
            entry.id = entry.id << 8 | bytes[i];
    }
    return After::Skip;
}

const EbmlField<SeekEntry> kSeekFields[] = {
    {&EBML_INFO(kax::KaxSeekID), ReadSeekId},
    {&EBML_INFO(kax::KaxSeekPosition), EbmlWalk::Store<&SeekEntry::position>},
    {nullptr, nullptr},
};

// ---- Tracks ----

const EbmlField<MatroskaTrack> kVideoFields[] = {
    {&EBML_INFO(kax::KaxVideoPixelWidth), EbmlWalk::Store<&MatroskaTrack::width>},
    {&EBML_INFO(kax::KaxVideoPixelHeight), EbmlWalk::Store<&MatroskaTrack::height>},
    {nullptr, nullptr},
};

const EbmlField<MatroskaTrack> kAudioFields[] = {
    {&EBML_INFO(kax::KaxAudioSamplingFreq), EbmlWalk::Store<&MatroskaTrack::samplingFrequency>},
    {&EBML_INFO(kax::KaxAudioOutputSamplingFreq), EbmlWalk::Store<&MatroskaTrack::outputSamplingFrequency>},
    {&EBML_INFO(kax::KaxAudioChannels), EbmlWalk::Store<&MatroskaTrack::channels>},
    {&EBML_INFO(kax::KaxAudioBitDepth), EbmlWalk::Store<&MatroskaTrack::bitDepth>},
    {nullptr, nullptr},
};

// Video and Audio: a master read only in part ends the TrackEntry there.
After ReadVideo(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, MatroskaTrack& track)
{
    return walk.Read(EBML_CLASS_CONTEXT(kax::KaxTrackVideo), stop, kVideoFields, track) ? After::Skip : After::Stop;
}

After ReadAudio(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, MatroskaTrack& track)
{
    return walk.Read(EBML_CLASS_CONTEXT(kax::KaxTrackAudio), stop, kAudioFields, track) ? After::Skip : After::Stop;
}

// Only its start matters: never the whole of what it declares.
After ReadCodecPrivate(EbmlWalk& walk, EbmlElement&, uint64_t start, uint64_t stop, MatroskaTrack& track)
{
    const uint64_t size = stop - start;
    track.privateSize = walk.io.read(track.codecPrivate,
                                     size < MatroskaTrack::kPrivateBytes ? size : MatroskaTrack::kPrivateBytes);
    return After::Skip;
}

After ReadTrackName(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, MatroskaTrack& track)
{
    ReadUtf8(walk, element, track.name);
    return After::Skip;
}

const EbmlField<MatroskaTrack> kTrackEntryFields[] = {
    {&EBML_INFO(kax::KaxTrackName), ReadTrackName},
    {&EBML_INFO(kax::KaxTrackLanguage), EbmlWalk::Store<&MatroskaTrack::language>},
    {&EBML_INFO(kax::KaxLanguageIETF), EbmlWalk::Store<&MatroskaTrack::languageBcp47>},
    {&EBML_INFO(kax::KaxTrackNumber), EbmlWalk::Store<&MatroskaTrack::number>},
    {&EBML_INFO(kax::KaxTrackUID), EbmlWalk::Store<&MatroskaTrack::uid>},
    {&EBML_INFO(kax::KaxTrackType), EbmlWalk::Store<&MatroskaTrack::type>},
    {&EBML_INFO(kax::KaxCodecID), EbmlWalk::Store<&MatroskaTrack::codecId>},
    {&EBML_INFO(kax::KaxTrackDefaultDuration), EbmlWalk::Store<&MatroskaTrack::defaultDuration>},
    {&EBML_INFO(kax::KaxCodecPrivate), ReadCodecPrivate},
    {&EBML_INFO(kax::KaxTrackVideo), ReadVideo},
    {&EBML_INFO(kax::KaxTrackAudio), ReadAudio},
    {nullptr, nullptr},
};

// ---- Tags ----

// One Tag as it is read: the tag to keep, the statistics its SimpleTags
// give, and the budget of values that the file's tags may still keep.
struct TagRead
{
    MatroskaTag tag;
    TrackStatistics stats;
    TagBudget* budget;
};

// One SimpleTag: its name and value, and those of the SimpleTags nested
// in it, which come after it whatever their place among its children.
struct SimpleTagRead
{
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> nested;
    unsigned depth;
};

After ReadTagName(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, SimpleTagRead& tag)
{
    ReadUtf8(walk, element, tag.name);
    return After::Skip;
}

After ReadTagString(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, SimpleTagRead& tag)
{
    ReadUtf8(walk, element, tag.value);
    return After::Skip;
}

After ReadNestedSimpleTag(EbmlWalk& walk, EbmlElement& element, uint64_t start, uint64_t stop, SimpleTagRead& parent);

const EbmlField<SimpleTagRead> kSimpleTagFields[] = {
    {&EBML_INFO(kax::KaxTagName), ReadTagName},
    {&EBML_INFO(kax::KaxTagString), ReadTagString},
    {&EBML_INFO(kax::KaxTagSimple), ReadNestedSimpleTag},
    {nullptr, nullptr},
};

After ReadNestedSimpleTag(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, SimpleTagRead& parent)
{
    if (parent.depth >= kMaxTagDepth)
        return After::Skip;
    SimpleTagRead child;
    child.depth = parent.depth + 1;
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxTagSimple), stop, kSimpleTagFields, child);
    if (!child.name.empty())
    {
        parent.nested.emplace_back(child.name, child.value);
        for (const auto& deeper : child.nested)
            parent.nested.emplace_back(child.name + "/" + deeper.first, deeper.second);
    }
    return After::Skip;
}

After ReadTargetValue(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, TagRead& read)
{
    walk.ReadValue(element, read.tag.level);
    return After::Skip;
}

After ReadTargetUid(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, TagRead& read)
{
    uint64_t uid = 0;
    if (read.stats.trackUids.size() < kMaxTagTargets && walk.ReadValue(element, uid) && uid != 0)
        read.stats.trackUids.push_back(uid);
    return After::Skip;
}

// A UID of 0 targets everything of its kind: no part in particular.
After ReadOtherTarget(EbmlWalk& walk, EbmlElement& element, uint64_t, uint64_t, TagRead& read)
{
    uint64_t uid = 0;
    if (walk.ReadValue(element, uid) && uid != 0)
        read.tag.otherTargets = true;
    return After::Skip;
}

const EbmlField<TagRead> kTargetsFields[] = {
    {&EBML_INFO(kax::KaxTagTargetTypeValue), ReadTargetValue}, {&EBML_INFO(kax::KaxTagTrackUID), ReadTargetUid},
    {&EBML_INFO(kax::KaxTagEditionUID), ReadOtherTarget},      {&EBML_INFO(kax::KaxTagChapterUID), ReadOtherTarget},
    {&EBML_INFO(kax::KaxTagAttachmentUID), ReadOtherTarget},   {nullptr, nullptr},
};

After ReadTargets(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, TagRead& read)
{
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxTagTargets), stop, kTargetsFields, read);
    return After::Skip;
}

// A value is kept while the budget lasts; the statistics are taken
// whatever it says, for they give the bitrates.
void KeepSimpleTag(TagRead& read, const std::string& name, const std::string& value)
{
    if (name.empty() || value.empty())
        return;
    if (read.budget->Take(name.size() + value.size()))
        read.tag.simple.emplace_back(name, value);
}

After ReadSimpleTag(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, TagRead& read)
{
    SimpleTagRead tag;
    tag.depth = 0;
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxTagSimple), stop, kSimpleTagFields, tag);
    read.stats.Take(tag.name, tag.value);
    KeepSimpleTag(read, tag.name, tag.value);
    for (const auto& nested : tag.nested)
        KeepSimpleTag(read, tag.name + "/" + nested.first, nested.second);
    return After::Skip;
}

const EbmlField<TagRead> kTagFields[] = {
    {&EBML_INFO(kax::KaxTagTargets), ReadTargets},
    {&EBML_INFO(kax::KaxTagSimple), ReadSimpleTag},
    {nullptr, nullptr},
};

// ---- the first Cluster's blocks ----

// Where the first frame of a block (a SimpleBlock or a Block) of the track
// numbered number starts in its first bytes; size when the block is of
// another track or its header does not fit.
size_t FirstFrame(const unsigned char* bytes, size_t size, uint64_t number)
{
    // Track number (a variable-size integer), timestamp (2), flags (1).
    ::uint32 length = static_cast<::uint32>(size);
    ::uint64 unknown = 0;
    if (size == 0 || libebml::ReadCodedSizeValue(bytes, length, unknown) != number || length == 0)
        return size;
    size_t at = length + 3;
    if (at > size)
        return size;
    // Lacing: the frame count less one, then Xiph or EBML sizes of
    // all frames but the last (fixed lacing has none).
    const int lacing = (bytes[at - 1] >> 1) & 3;
    if (lacing != 0 && at < size)
    {
        const unsigned sizes = lacing == 2 ? 0 : bytes[at];
        ++at;
        for (unsigned frame = 0; frame < sizes && at < size; ++frame)
        {
            if (lacing == 1)
            {
                while (at < size && bytes[at] == 255)
                    ++at;
                ++at;
            }
            else
            {
                ::uint32 laceLength = static_cast<::uint32>(size - at);
                libebml::ReadCodedSizeValue(bytes + at, laceLength, unknown);
                if (laceLength == 0)
                    return size;
                at += laceLength;
            }
        }
    }
    return at;
}

After ScanBlock(EbmlWalk& walk, EbmlElement&, uint64_t start, uint64_t stop, BlockScan& scan)
{
    // A block that the file cuts short, or of unknown size, says nothing.
    if (stop > walk.io.Length())
        return After::Skip;
    unsigned char bytes[64];
    const uint64_t wanted = stop - start < sizeof bytes ? stop - start : sizeof bytes;
    walk.io.setFilePointer(static_cast<::int64>(start));
    const size_t size = walk.io.read(bytes, static_cast<size_t>(wanted));
    if (scan.parse == nullptr)
    {
        // Track number, then the time relative to the Cluster's, signed
        // 16 bits.
        ::uint32 length = static_cast<::uint32>(size);
        ::uint64 unknown = 0;
        if (size > 0 && libebml::ReadCodedSizeValue(bytes, length, unknown) == scan.number && length > 0 &&
            length + 2 <= size)
            scan.times.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[length] << 8 | bytes[length + 1])));
        return After::Skip;
    }
    const size_t at = FirstFrame(bytes, size, scan.number);
    if (at >= size)
        return After::Skip;
    const uint32_t kbps = scan.parse(bytes + at, size - at);
    scan.mixed = scan.mixed || kbps == 0 || (scan.found != 0 && kbps != scan.found);
    scan.found = kbps;
    return After::Skip;
}

const EbmlField<BlockScan> kBlockGroupFields[] = {
    {&EBML_INFO(kax::KaxBlock), ScanBlock},
    {nullptr, nullptr},
};

After ScanBlockGroup(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, BlockScan& scan)
{
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxBlockGroup), stop, kBlockGroupFields, scan);
    return After::Skip;
}

const EbmlField<BlockScan> kClusterFields[] = {
    {&EBML_INFO(kax::KaxSimpleBlock), ScanBlock},
    {&EBML_INFO(kax::KaxBlockGroup), ScanBlockGroup},
    {nullptr, nullptr},
};
}

// ---- the Segment ----

const SegmentReader::TopLevelRow SegmentReader::kTopLevel[] = {
    {&EBML_INFO(kax::KaxSeekHead), &SegmentReader::ReadSeekHead, nullptr},
    {&EBML_INFO(kax::KaxInfo), &SegmentReader::ReadInfo, nullptr},
    {&EBML_INFO(kax::KaxTracks), &SegmentReader::ReadTracks, &SegmentReader::tracksRead},
    {&EBML_INFO(kax::KaxTags), &SegmentReader::ReadTags, nullptr},
    {nullptr, nullptr, nullptr},
};

const EbmlField<SegmentReader> SegmentReader::kSeekHeadFields[] = {
    {&EBML_INFO(kax::KaxSeek), &SegmentReader::ReadSeek},
    {nullptr, nullptr},
};

const EbmlField<SegmentReader> SegmentReader::kTracksFields[] = {
    {&EBML_INFO(kax::KaxTrackEntry), &SegmentReader::ReadTrackEntry},
    {nullptr, nullptr},
};

const EbmlField<SegmentReader> SegmentReader::kTagsFields[] = {
    {&EBML_INFO(kax::KaxTag), &SegmentReader::ReadTag},
    {nullptr, nullptr},
};

SegmentReader::SegmentReader(EbmlWalk& walker, uint64_t dataStart, uint64_t dataEnd)
    : walk(walker), segmentStart(dataStart), segmentEnd(dataEnd)
{
}

void SegmentReader::Read()
{
    walk.io.setFilePointer(static_cast<::int64>(segmentStart));
    walk.Children(EBML_CLASS_CONTEXT(kax::KaxSegment), segmentEnd,
                  [this](EbmlElement& element, uint64_t, uint64_t stop) {
                      if (EbmlWalk::Is<kax::KaxCluster>(element))
                      {
                          clusterStart = walk.io.getFilePointer();
                          clusterEnd = stop;
                          return After::Stop;
                      }
                      return TopLevel(element, element.GetElementPosition(), stop);
                  });
    for (size_t i = 0; i < seeks.size() && i < kMaxSeeks; ++i)
    {
        const uint64_t position = seeks[i];
        if (done.count(position) != 0)
            continue;
        walk.io.setFilePointer(static_cast<::int64>(position));
        std::unique_ptr<EbmlElement> element;
        uint64_t start = 0;
        uint64_t stop = 0;
        if (walk.Next(EBML_CLASS_CONTEXT(kax::KaxSegment), segmentEnd, element, start, stop) == Step::Child &&
            element->GetElementPosition() == position)
            TopLevel(*element, position, stop);
    }
}

uint64_t SegmentReader::DeclaredLength() const
{
    return segmentEnd != kUnknownEnd ? segmentEnd : walk.io.Length();
}

uint32_t SegmentReader::FrameBitrate(uint64_t number, uint32_t (*parse)(const unsigned char*, size_t))
{
    BlockScan scan = {number, parse, 0, false, {}};
    if (!ScanFirstCluster(scan))
        return 0;
    return scan.mixed ? 0 : scan.found;
}

double SegmentReader::MeasuredFrameRate(uint64_t number)
{
    BlockScan scan = {number, nullptr, 0, false, {}};
    if (!ScanFirstCluster(scan) || scan.times.size() < 2)
        return 0.0;
    // Frames in presentation order: the first and the last time span one
    // frame fewer than there are blocks.
    std::sort(scan.times.begin(), scan.times.end());
    const double units = static_cast<double>(scan.times.back() - scan.times.front());
    const double seconds = units * static_cast<double>(timestampScale) / 1e9;
    return seconds > 0.0 ? static_cast<double>(scan.times.size() - 1) / seconds : 0.0;
}

bool SegmentReader::ScanFirstCluster(BlockScan& scan)
{
    if (clusterStart == 0 || scan.number == 0)
        return false;
    unsigned blocks = 0;
    walk.io.setFilePointer(static_cast<::int64>(clusterStart));
    walk.Children(EBML_CLASS_CONTEXT(kax::KaxCluster), clusterEnd,
                  [&](EbmlElement& element, uint64_t start, uint64_t stop) {
                      if (++blocks > kMaxBlocks || stop == kUnknownEnd)
                          return After::Stop;
                      return walk.Dispatch(kClusterFields, element, start, stop, scan);
                  });
    return true;
}

bool SegmentReader::MeasureDuration()
{
    uint64_t units = 0;
    if (!ClusterTail::LastTimestamp(walk.io, segmentStart, DeclaredLength(), units))
        return false;
    const double seconds = static_cast<double>(units) * static_cast<double>(timestampScale) / 1e9;
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return false;
    duration = seconds;
    durationMeasured = true;
    return true;
}

const TrackStatistics* SegmentReader::StatisticsOf(uint64_t uid) const
{
    if (uid == 0)
        return nullptr;
    for (const TrackStatistics& stats : statistics)
        for (uint64_t target : stats.trackUids)
            if (target == uid)
                return &stats;
    return nullptr;
}

After SegmentReader::TopLevel(EbmlElement& element, uint64_t position, uint64_t stop)
{
    const TopLevelRow* row = kTopLevel;
    while (row->element != nullptr && !EbmlWalk::Is(element, *row->element))
        ++row;
    if (row->element == nullptr)
        return After::Skip;
    if (!done.insert(position).second || (row->readOnce != nullptr && this->*row->readOnce))
        return After::Skip;
    const bool complete = (this->*row->read)(stop);
    if (row->readOnce != nullptr)
        this->*row->readOnce = true;
    // After a master of unknown size the cursor stands at the element
    // that ended it.
    if (stop == kUnknownEnd)
        return complete ? After::Here : After::Stop;
    return After::Skip;
}

bool SegmentReader::ReadSeekHead(uint64_t end)
{
    return walk.Read(EBML_CLASS_CONTEXT(kax::KaxSeekHead), end, kSeekHeadFields, *this);
}

// A Seek is followed when it points to a kind of element that is read
// here.
After SegmentReader::ReadSeek(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, SegmentReader& segment)
{
    SeekEntry entry;
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxSeek), stop, kSeekFields, entry);
    const TopLevelRow* row = kTopLevel;
    while (row->element != nullptr && EBML_INFO_ID(*row->element).GetValue() != entry.id)
        ++row;
    // Positions count from the Segment's data; one past the file is
    // never read.
    const uint64_t length = walk.io.Length();
    if (row->element != nullptr && entry.position < length && segment.segmentStart + entry.position < length &&
        segment.seeks.size() < kMaxSeeks)
        segment.seeks.push_back(segment.segmentStart + entry.position);
    return After::Skip;
}

bool SegmentReader::ReadInfo(uint64_t end)
{
    SegmentInfo info;
    const bool complete = walk.Read(EBML_CLASS_CONTEXT(kax::KaxInfo), end, kInfoFields, info);
    timestampScale = info.scale;
    if (title.empty())
        title = info.title;
    if (writingApp.empty())
        writingApp = info.writingApp;
    // Duration counts timestamp units of TimestampScale nanoseconds.
    const double seconds = info.units * static_cast<double>(info.scale) / 1e9;
    if (info.hasUnits && info.scale != 0 && std::isfinite(seconds) && seconds > 0.0)
    {
        hasDuration = true;
        duration = seconds;
    }
    return complete;
}

bool SegmentReader::ReadTracks(uint64_t end)
{
    // A cut Tracks element would hide the tracks after the cut.
    if (end != kUnknownEnd && end > walk.io.Length())
        return false;
    const bool complete = walk.Read(EBML_CLASS_CONTEXT(kax::KaxTracks), end, kTracksFields, *this);
    tracksComplete = complete && entriesComplete;
    return tracksComplete;
}

After SegmentReader::ReadTrackEntry(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, SegmentReader& segment)
{
    // More tracks than any real file has: not all of them could be told,
    // so none are.
    if (segment.tracks.size() >= kMaxTracks)
    {
        segment.entriesComplete = false;
        return After::Stop;
    }
    MatroskaTrack track;
    segment.entriesComplete = walk.Read(EBML_CLASS_CONTEXT(kax::KaxTrackEntry), stop, kTrackEntryFields, track) &&
                              segment.entriesComplete;
    segment.tracks.push_back(track);
    return After::Skip;
}

bool SegmentReader::ReadTags(uint64_t end)
{
    return walk.Read(EBML_CLASS_CONTEXT(kax::KaxTags), end, kTagsFields, *this);
}

After SegmentReader::ReadTag(EbmlWalk& walk, EbmlElement&, uint64_t, uint64_t stop, SegmentReader& segment)
{
    TagRead read;
    read.budget = &segment.tagBudget;
    walk.Read(EBML_CLASS_CONTEXT(kax::KaxTag), stop, kTagFields, read);
    read.tag.trackUids = read.stats.trackUids;
    if (!read.stats.trackUids.empty())
        segment.statistics.push_back(read.stats);
    if (!read.tag.simple.empty())
        segment.tags.push_back(read.tag);
    return After::Skip;
}
