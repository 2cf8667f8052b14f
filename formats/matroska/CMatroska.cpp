#include "formats/matroska/CMatroska.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>


#include <ebml/EbmlBinary.h>
#include <ebml/EbmlElement.h>
#include <ebml/EbmlFloat.h>
#include <ebml/EbmlHead.h>
#include <ebml/EbmlString.h>
#include <ebml/EbmlSubHead.h>
#include <ebml/EbmlUInteger.h>
#include <ebml/EbmlUnicodeString.h>
#include <matroska/KaxBlock.h>
#include <matroska/KaxCluster.h>
#include <matroska/KaxContexts.h>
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

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioFrameBitrate.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/matroska/EbmlFileIO.h"
#include "formats/matroska/EbmlWalk.h"
#include "formats/matroska/MatroskaTrack.h"
#include "formats/matroska/TrackStatistics.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

using libebml::EbmlElement;
using libebml::EbmlId;
using libebml::EbmlSemanticContext;
namespace kax = libmatroska;

namespace
{
using Rounding::Kbps;
using Rounding::RoundSeconds;

const uint64_t kUnknownEnd = EbmlWalk::kUnknownEnd;
const size_t kMaxTracks = 128;
// SeekHead entries followed (SeekHeads, Info, Tracks, Tags), all in all.
const unsigned kMaxSeeks = 64;
const size_t kMaxTagTargets = 16;
// Elements of the first Cluster looked at for the frame headers of
// constant-bitrate audio.
const unsigned kMaxBlocks = 64;

class SegmentReader
{
public:
    SegmentReader(EbmlWalk& walker, uint64_t dataStart, uint64_t dataEnd)
        : walk(walker), segmentStart(dataStart), segmentEnd(dataEnd)
    {
    }

    // Reads the Segment's children in order up to the first Cluster, then
    // what the SeekHeads point to and has not been read yet.
    void Read()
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

    // Bytes up to the Segment's declared end, as the whole file had them:
    // the file's length when the Segment's size is unknown.
    uint64_t DeclaredLength() const
    {
        return segmentEnd != kUnknownEnd ? segmentEnd : walk.io.Length();
    }

    // kbit/s that the frame headers of a track's blocks in the first Cluster
    // state, read with parse, when they all state the same; 0 otherwise.
    // Only the start of the first Cluster is read: a few blocks.
    uint32_t FrameBitrate(uint64_t number, uint32_t (*parse)(const unsigned char*, size_t))
    {
        if (clusterStart == 0 || number == 0)
            return 0;
        uint32_t found = 0;
        bool mixed = false;
        unsigned blocks = 0;
        auto block = [&](uint64_t start, uint64_t stop) {
            // A block that the file cuts short says nothing.
            if (stop > walk.io.Length())
                return;
            unsigned char bytes[64];
            const uint64_t wanted = stop - start < sizeof bytes ? stop - start : sizeof bytes;
            walk.io.setFilePointer(static_cast<::int64>(start));
            const size_t size = walk.io.read(bytes, static_cast<size_t>(wanted));
            // MatroskaTrack number (a variable-size integer), timestamp (2), flags (1).
            ::uint32 length = static_cast<::uint32>(size);
            ::uint64 unknown = 0;
            if (size == 0 || libebml::ReadCodedSizeValue(bytes, length, unknown) != number || length == 0)
                return;
            size_t at = length + 3;
            if (at > size)
                return;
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
                            return;
                        at += laceLength;
                    }
                }
            }
            if (at >= size)
                return;
            const uint32_t kbps = parse(bytes + at, size - at);
            mixed = mixed || kbps == 0 || (found != 0 && kbps != found);
            found = kbps;
        };
        walk.io.setFilePointer(static_cast<::int64>(clusterStart));
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxCluster), clusterEnd,
                      [&](EbmlElement& element, uint64_t start, uint64_t stop) {
                          if (++blocks > kMaxBlocks || stop == kUnknownEnd)
                              return After::Stop;
                          if (EbmlWalk::Is<kax::KaxSimpleBlock>(element))
                              block(start, stop);
                          else if (EbmlWalk::Is<kax::KaxBlockGroup>(element))
                              walk.Children(EBML_CLASS_CONTEXT(kax::KaxBlockGroup), stop,
                                            [&](EbmlElement& inner, uint64_t innerStart, uint64_t innerStop) {
                                                if (EbmlWalk::Is<kax::KaxBlock>(inner) && innerStop != kUnknownEnd)
                                                    block(innerStart, innerStop);
                                                return After::Skip;
                                            });
                          return After::Skip;
                      });
        return mixed ? 0 : found;
    }

    // The statistics of the track of that UID; nullptr when no tag has them.
    const TrackStatistics* StatisticsOf(uint64_t uid) const
    {
        if (uid == 0)
            return nullptr;
        for (const TrackStatistics& stats : statistics)
            for (uint64_t target : stats.trackUids)
                if (target == uid)
                    return &stats;
        return nullptr;
    }

    bool tracksComplete = false;
    bool hasDuration = false;
    double duration = 0.0;  // seconds
    std::vector<MatroskaTrack> tracks;
    std::vector<TrackStatistics> statistics;

private:
    After TopLevel(EbmlElement& element, uint64_t position, uint64_t stop)
    {
        const bool seekHead = EbmlWalk::Is<kax::KaxSeekHead>(element);
        const bool info = EbmlWalk::Is<kax::KaxInfo>(element);
        const bool tracksElement = EbmlWalk::Is<kax::KaxTracks>(element);
        const bool tags = EbmlWalk::Is<kax::KaxTags>(element);
        if (!seekHead && !info && !tracksElement && !tags)
            return After::Skip;
        if (!done.insert(position).second || (tracksElement && tracksRead))
            return After::Skip;
        bool complete = false;
        if (seekHead)
            complete = ReadSeekHead(stop);
        else if (info)
            complete = ReadInfo(stop);
        else if (tracksElement)
            complete = tracksComplete = ReadTracks(stop);
        else
            complete = ReadTags(stop);
        tracksRead = tracksRead || tracksElement;
        // After a master of unknown size the cursor stands at the element
        // that ended it.
        if (stop == kUnknownEnd)
            return complete ? After::Here : After::Stop;
        return After::Skip;
    }

    bool ReadSeekHead(uint64_t end)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxSeekHead), end, [this](EbmlElement& seek, uint64_t, uint64_t seekEnd) {
            if (!EbmlWalk::Is<kax::KaxSeek>(seek))
                return After::Skip;
            uint64_t id = 0;
            uint64_t position = kUnknownEnd;
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxSeek), seekEnd, [&](EbmlElement& field, uint64_t fieldStart, uint64_t) {
                if (EbmlWalk::Is<kax::KaxSeekID>(field) && field.GetSize() <= 4)
                {
                    unsigned char bytes[4];
                    const size_t size = static_cast<size_t>(field.GetSize());
                    walk.io.setFilePointer(static_cast<::int64>(fieldStart));
                    if (walk.io.read(bytes, size) == size)
                    {
                        id = 0;
                        for (size_t i = 0; i < size; ++i)
                            id = id << 8 | bytes[i];
                    }
                }
                else if (EbmlWalk::Is<kax::KaxSeekPosition>(field))
                    walk.ReadUnsigned(field, position);
                return After::Skip;
            });
            const bool wanted = id == EBML_ID(kax::KaxInfo).GetValue() || id == EBML_ID(kax::KaxTracks).GetValue() ||
                                id == EBML_ID(kax::KaxTags).GetValue() || id == EBML_ID(kax::KaxSeekHead).GetValue();
            // Positions count from the Segment's data; one past the file is
            // never read.
            if (wanted && position < walk.io.Length() && segmentStart + position < walk.io.Length() &&
                seeks.size() < kMaxSeeks)
                seeks.push_back(segmentStart + position);
            return After::Skip;
        });
    }

    bool ReadInfo(uint64_t end)
    {
        uint64_t scale = 1000000;  // ns per timestamp unit, the format's default
        double units = 0.0;
        bool hasUnits = false;
        const bool complete =
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxInfo), end, [&](EbmlElement& field, uint64_t, uint64_t) {
                if (EbmlWalk::Is<kax::KaxTimecodeScale>(field))
                    walk.ReadUnsigned(field, scale);
                else if (EbmlWalk::Is<kax::KaxDuration>(field))
                    hasUnits = walk.ReadFloat(field, units);
                return After::Skip;
            });
        // Duration counts timestamp units of TimestampScale nanoseconds.
        const double seconds = units * static_cast<double>(scale) / 1e9;
        if (hasUnits && scale != 0 && std::isfinite(seconds) && seconds > 0.0)
        {
            hasDuration = true;
            duration = seconds;
        }
        return complete;
    }

    bool ReadTracks(uint64_t end)
    {
        // A cut Tracks element would hide the tracks after the cut.
        if (end != kUnknownEnd && end > walk.io.Length())
            return false;
        bool entriesComplete = true;
        const bool complete =
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxTracks), end, [&](EbmlElement& entry, uint64_t, uint64_t entryEnd) {
                if (!EbmlWalk::Is<kax::KaxTrackEntry>(entry))
                    return After::Skip;
                // More tracks than any real file has: not all of them
                // could be told, so none are.
                if (tracks.size() >= kMaxTracks)
                {
                    entriesComplete = false;
                    return After::Stop;
                }
                MatroskaTrack track;
                entriesComplete = ReadTrackEntry(entryEnd, track) && entriesComplete;
                tracks.push_back(track);
                return After::Skip;
            });
        return complete && entriesComplete;
    }

    bool ReadTrackEntry(uint64_t end, MatroskaTrack& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackEntry), end, [&](EbmlElement& field, uint64_t start, uint64_t stop) {
            if (EbmlWalk::Is<kax::KaxTrackNumber>(field))
                walk.ReadUnsigned(field, track.number);
            else if (EbmlWalk::Is<kax::KaxTrackUID>(field))
                walk.ReadUnsigned(field, track.uid);
            else if (EbmlWalk::Is<kax::KaxTrackType>(field))
                walk.ReadUnsigned(field, track.type);
            else if (EbmlWalk::Is<kax::KaxCodecID>(field))
                walk.ReadText(field, track.codecId);
            else if (EbmlWalk::Is<kax::KaxTrackDefaultDuration>(field))
                walk.ReadUnsigned(field, track.defaultDuration);
            else if (EbmlWalk::Is<kax::KaxCodecPrivate>(field))
            {
                // Only its start matters: never the whole of what it declares.
                const uint64_t size = stop - start;
                track.privateSize = walk.io.read(track.codecPrivate, size < MatroskaTrack::kPrivateBytes ? size : MatroskaTrack::kPrivateBytes);
            }
            else if (EbmlWalk::Is<kax::KaxTrackVideo>(field))
                return ReadVideo(stop, track) ? After::Skip : After::Stop;
            else if (EbmlWalk::Is<kax::KaxTrackAudio>(field))
                return ReadAudio(stop, track) ? After::Skip : After::Stop;
            return After::Skip;
        });
    }

    bool ReadVideo(uint64_t end, MatroskaTrack& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackVideo), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (EbmlWalk::Is<kax::KaxVideoPixelWidth>(field))
                walk.ReadUnsigned(field, track.width);
            else if (EbmlWalk::Is<kax::KaxVideoPixelHeight>(field))
                walk.ReadUnsigned(field, track.height);
            return After::Skip;
        });
    }

    bool ReadAudio(uint64_t end, MatroskaTrack& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackAudio), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (EbmlWalk::Is<kax::KaxAudioSamplingFreq>(field))
                walk.ReadFloat(field, track.samplingFrequency);
            else if (EbmlWalk::Is<kax::KaxAudioOutputSamplingFreq>(field))
                walk.ReadFloat(field, track.outputSamplingFrequency);
            else if (EbmlWalk::Is<kax::KaxAudioChannels>(field))
                walk.ReadUnsigned(field, track.channels);
            else if (EbmlWalk::Is<kax::KaxAudioBitDepth>(field))
                walk.ReadUnsigned(field, track.bitDepth);
            return After::Skip;
        });
    }

    bool ReadTags(uint64_t end)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTags), end, [&](EbmlElement& tag, uint64_t, uint64_t tagEnd) {
            if (!EbmlWalk::Is<kax::KaxTag>(tag))
                return After::Skip;
            TrackStatistics stats;
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxTag), tagEnd, [&](EbmlElement& field, uint64_t, uint64_t fieldEnd) {
                if (EbmlWalk::Is<kax::KaxTagTargets>(field))
                    ReadTargets(fieldEnd, stats);
                else if (EbmlWalk::Is<kax::KaxTagSimple>(field))
                    ReadSimpleTag(fieldEnd, stats);
                return After::Skip;
            });
            if (!stats.trackUids.empty())
                statistics.push_back(stats);
            return After::Skip;
        });
    }

    void ReadTargets(uint64_t end, TrackStatistics& stats)
    {
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxTagTargets), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            uint64_t uid = 0;
            if (EbmlWalk::Is<kax::KaxTagTrackUID>(field) && stats.trackUids.size() < kMaxTagTargets &&
                walk.ReadUnsigned(field, uid) && uid != 0)
                stats.trackUids.push_back(uid);
            return After::Skip;
        });
    }

    void ReadSimpleTag(uint64_t end, TrackStatistics& stats)
    {
        std::string name;
        std::string value;
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxTagSimple), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (EbmlWalk::Is<kax::KaxTagName>(field))
                walk.ReadText(field, name);
            else if (EbmlWalk::Is<kax::KaxTagString>(field))
                walk.ReadText(field, value);
            return After::Skip;
        });
        stats.Take(name, value);
    }

    EbmlWalk& walk;
    const uint64_t segmentStart;
    const uint64_t segmentEnd;
    bool tracksRead = false;
    uint64_t clusterStart = 0;  // the first Cluster's data; 0: none met
    uint64_t clusterEnd = 0;
    std::set<uint64_t> done;      // positions of the top-level elements read
    std::vector<uint64_t> seeks;  // positions the SeekHeads give
};

}

bool CMatroska::Probe(const FileHead& head)
{
    return head.length >= 4 && ByteOrder::Be32(head.bytes) == 0x1A45DFA3;
}

bool CMatroska::Open(const FileHead&)
{
    unsigned char magic[4];
    if (file->Read(magic, sizeof magic) != sizeof magic || ByteOrder::Be32(magic) != 0x1A45DFA3)
        return false;
    const int64_t length = file->Length();
    if (length < 0)
        return false;
    // The EBML magic is claimed unless a whole EBML header names another
    // DocType: a damaged or cut header is still no file of another format.
    bool otherDocType = false;
    try
    {
        EbmlFileIO io(file->Source(), static_cast<uint64_t>(length));
        EbmlWalk walk(io);
        std::unique_ptr<EbmlElement> head;
        uint64_t start = 0;
        uint64_t stop = 0;
        if (walk.Next(libmatroska::KaxMatroska_Context, kUnknownEnd, head, start, stop) == Step::Child &&
            EbmlWalk::Is<libebml::EbmlHead>(*head) && head->GetElementPosition() == 0 && stop != kUnknownEnd)
        {
            std::string name;
            const bool whole =
                walk.Children(EBML_CLASS_CONTEXT(libebml::EbmlHead), stop, [&](EbmlElement& field, uint64_t, uint64_t) {
                    if (EbmlWalk::Is<libebml::EDocType>(field))
                        walk.ReadText(field, name);
                    return After::Skip;
                });
            if (name == "matroska" || name == "webm")
            {
                docType = name;
                headerEnd = stop;
            }
            else
                otherDocType = whole && stop <= static_cast<uint64_t>(length);
        }
    }
    catch (...)
    {
        docType.clear();
    }
    return !otherDocType;
}

bool CMatroska::Analyse(AnalysisProgress*)
{
    const int64_t length = file->Length();
    if (length < 0 || docType.empty())
        return false;
    const uint64_t fileLength = static_cast<uint64_t>(length);
    EbmlFileIO io(file->Source(), fileLength);
    EbmlWalk walk(io);
    std::unique_ptr<SegmentReader> segment;
    try
    {
        // The Segment follows the EBML header, maybe after Void elements.
        io.setFilePointer(static_cast<::int64>(headerEnd));
        std::unique_ptr<EbmlElement> element;
        uint64_t start = 0;
        uint64_t stop = 0;
        for (int i = 0; i < 16 && !segment; ++i)
        {
            if (walk.Next(libmatroska::KaxMatroska_Context, kUnknownEnd, element, start, stop) != Step::Child)
                return false;
            if (EbmlWalk::Is<kax::KaxSegment>(*element))
                segment.reset(new SegmentReader(walk, start, stop));
            else if (stop == kUnknownEnd)
                return false;
            else
                io.setFilePointer(static_cast<::int64>(stop));
        }
        if (!segment)
            return false;
        segment->Read();
    }
    catch (...)
    {
        // libebml throws on reads that the file cuts short: what was read
        // before stays.
    }
    if (!segment || !segment->tracksComplete)
        return false;

    // Every track needs a duration: the Segment's, or its DURATION tag.
    // Subtitles alone (a .mks file) make neither a video nor an audio file.
    const std::vector<MatroskaTrack>& tracks = segment->tracks;
    bool anyMedia = false;
    for (const MatroskaTrack& track : tracks)
    {
        const bool media = track.type == MatroskaTrack::kVideo || track.type == MatroskaTrack::kAudio;
        const TrackStatistics* stats = segment->StatisticsOf(track.uid);
        const bool tagged = stats != nullptr && stats->hasDuration && stats->duration > 0.0;
        if (media && !segment->hasDuration && !tagged)
            return false;
        anyMedia = anyMedia || media;
    }
    if (!anyMedia)
        return false;
    bool hasVideo = false;
    uint64_t videoBps = 0;
    bool videoBpsKnown = false;
    double videoSeconds = 0.0;
    uint64_t audioKbps = 0;
    bool audioRateUnknown = false;
    size_t audioTracks = 0;
    for (const MatroskaTrack& track : tracks)
        audioTracks += track.type == MatroskaTrack::kAudio ? 1 : 0;
    for (const MatroskaTrack& track : tracks)
    {
        const TrackStatistics* stats = segment->StatisticsOf(track.uid);
        double seconds = segment->duration;
        if (stats != nullptr && stats->hasDuration && stats->duration > 0.0)
            seconds = stats->duration;
        // Bit/s from the statistics tags, when they give them.
        bool bpsKnown = false;
        double bps = 0.0;
        if (stats != nullptr && stats->hasBps)
        {
            bpsKnown = true;
            bps = static_cast<double>(stats->bps);
        }
        else if (stats != nullptr && stats->hasBytes && seconds > 0.0)
        {
            bpsKnown = true;
            bps = static_cast<double>(stats->bytes) * 8.0 / seconds;
        }

        if (track.type == MatroskaTrack::kVideo && !hasVideo)
        {
            hasVideo = true;
            // A video shorter than half a second still has a video section.
            const uint32_t whole = RoundSeconds(seconds);
            info->SetDuration(whole == 0 && seconds > 0.0 && seconds < 0.5 ? 1 : whole);
            info->SetWidth(static_cast<uint32_t>(track.width > 0xFFFFFFFFu ? 0 : track.width));
            info->SetHeight(static_cast<uint32_t>(track.height > 0xFFFFFFFFu ? 0 : track.height));
            // DefaultDuration is the nanoseconds of one frame.
            float frameRate = 0.0f;
            if (track.defaultDuration != 0)
                frameRate = static_cast<float>(1e9 / static_cast<double>(track.defaultDuration));
            else if (stats != nullptr && stats->hasFrames && seconds > 0.0)
                frameRate = static_cast<float>(static_cast<double>(stats->frames) / seconds);
            info->SetFrameRate(frameRate);
            info->SetVideoCodec(track.VideoCodecText().c_str());
            videoSeconds = seconds;
            videoBpsKnown = bpsKnown;
            videoBps = static_cast<uint64_t>(bps);
        }
        else if (track.type == MatroskaTrack::kAudio)
        {
            AudioTrack entry;
            std::memset(&entry, 0, sizeof entry);
            uint32_t headerKbps = 0;
            entry.SetCodec(track.AudioCodecText(headerKbps));
            entry.channels = static_cast<uint16_t>(track.channels > 0xFFFF ? 0 : track.channels);
            // With SBR the output rate is twice the core rate.
            const double rate =
                track.outputSamplingFrequency > 0.0 ? track.outputSamplingFrequency : track.samplingFrequency;
            entry.sampleRate = Rounding::Truncate32(rate + 0.5);
            entry.duration = RoundSeconds(seconds);
            if (bpsKnown)
                entry.bitrate = Kbps(bps);
            else if (headerKbps != 0)
                entry.bitrate = headerKbps;
            else if (track.codecId.compare(0, 7, "A_MPEG/") == 0 || track.codecId.compare(0, 5, "A_AC3") == 0)
                entry.bitrate = segment->FrameBitrate(
                    track.number, track.codecId[2] == 'M' ? AudioFrameBitrate::Mpeg : AudioFrameBitrate::Ac3);
            if (!bpsKnown && entry.bitrate == 0 && audioTracks == 1 && seconds > 0.0)
            {
                // The only stream of an audio file: the whole file's rate.
                bool video = false;
                for (const MatroskaTrack& other : tracks)
                    video = video || other.type == MatroskaTrack::kVideo;
                if (!video)
                    entry.bitrate = Kbps(static_cast<double>(segment->DeclaredLength()) * 8.0 / seconds);
            }
            audioKbps += entry.bitrate;
            audioRateUnknown = audioRateUnknown || entry.bitrate == 0;
            info->SetAudioTrack(info->AddAudioTrack(), entry);
        }
        else if (track.IsSubtitle())
            ++info->subtitleCount;
    }
    if (hasVideo)
    {
        if (videoBpsKnown)
            info->SetVideoBitrate(Kbps(static_cast<double>(videoBps)));
        else
        {
            // The whole file's rate less the audio, as for AVI. A file cut
            // short keeps the rate that its Segment declares. An audio
            // stream of unknown rate leaves the video's share unknown too
            // (0) rather than charged with that audio.
            const uint32_t total = Kbps(static_cast<double>(segment->DeclaredLength()) * 8.0 / videoSeconds);
            info->SetVideoBitrate(audioKbps > total || audioRateUnknown ? 0 : static_cast<uint32_t>(total - audioKbps));
        }
    }
    const std::string type = std::string(docType == "webm" ? "WebM" : "Matroska") + (hasVideo ? " Video" : " Audio");
    info->SetType(type.c_str());
    return true;
}
