#include "formats/matroska/CMatroska.h"

#include <memory>
#include <string>
#include <vector>

#include <ebml/EbmlElement.h>
#include <ebml/EbmlHead.h>
#include <ebml/EbmlSubHead.h>
#include <matroska/KaxContexts.h>
#include <matroska/KaxSegment.h>

#include "formats/codecs/AudioFrameBitrate.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/matroska/EbmlFileIO.h"
#include "formats/matroska/EbmlWalk.h"
#include "formats/matroska/MatroskaTag.h"
#include "formats/matroska/MatroskaTrack.h"
#include "formats/matroska/SegmentReader.h"
#include "formats/matroska/TrackStatistics.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"
#include "model/Integrity.h"

using libebml::EbmlElement;
namespace kax = libmatroska;
using Step = EbmlWalk::Step;

namespace
{
using Rounding::Kbps;
using Rounding::RoundSeconds;

const uint64_t kUnknownEnd = EbmlWalk::kUnknownEnd;

// What is read of the EBML header.
struct EbmlHeader
{
    std::string docType;
};

const EbmlField<EbmlHeader> kHeaderFields[] = {
    {&EBML_INFO(libebml::EDocType), EbmlWalk::Store<&EbmlHeader::docType>},
    {nullptr, nullptr},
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
            EbmlHeader header;
            const bool whole = walk.Read(EBML_CLASS_CONTEXT(libebml::EbmlHead), stop, kHeaderFields, header);
            const std::string& name = header.docType;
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
    // A duration longer than the Segment's bytes last at the lowest
    // plausible rate is no witness: the last Cluster is asked in
    // its place, and the file is marked.
    Integrity& integrity = info->GetIntegrity();
    // A Segment that declares more bytes than the file holds: the file was
    // cut, and what its headers say is of the whole.
    if (segment->DeclaredLength() > fileLength)
        integrity.MarkCut(segment->DeclaredLength() - fileLength);
    const double longest = static_cast<double>(segment->DeclaredLength()) / Rounding::kMinBytesPerSecond;
    const bool durationRefused = segment->hasDuration && segment->duration > longest;
    if (durationRefused)
    {
        segment->hasDuration = false;
        segment->duration = 0.0;
        integrity.MarkDamaged(0);
    }
    if (integrity.IsCut() && segment->hasDuration)
        integrity.MarkDurationsFromHeaders();
    auto tagSeconds = [&](const TrackStatistics* stats) {
        return stats != nullptr && stats->hasDuration && stats->duration > 0.0 && stats->duration <= longest
                   ? stats->duration
                   : 0.0;
    };

    // Every track needs a duration: the Segment's, its DURATION tag, or,
    // where neither is written (a recorder that streams its output), the
    // time of the last block of the last Cluster.
    const std::vector<MatroskaTrack>& tracks = segment->tracks;
    bool anyMedia = false;
    for (const MatroskaTrack& track : tracks)
    {
        const bool media = track.type == MatroskaTrack::kVideo || track.type == MatroskaTrack::kAudio;
        const TrackStatistics* stats = segment->StatisticsOf(track.uid);
        const bool tagged = tagSeconds(stats) > 0.0;
        // A DURATION tag longer than the bytes can last is refused as the
        // Segment's Duration is.
        const bool tagRefused = !tagged && stats != nullptr && stats->hasDuration && stats->duration > 0.0;
        if (tagRefused)
            integrity.MarkDamaged(0);
        // A refused duration leaves the duration unknown, the tracks known.
        if (media && !segment->hasDuration && !tagged && !segment->durationMeasured && !segment->MeasureDuration() &&
            !durationRefused && !tagRefused)
            return false;
        anyMedia = anyMedia || media;
    }
    // Whole Tracks with neither video nor audio: subtitles alone (a .mks
    // file) are reported with them; no track at all, as such.
    if (!anyMedia)
    {
        for (const MatroskaTrack& track : tracks)
            if (track.IsSubtitle())
                ++info->subtitleCount;
        if (info->subtitleCount == 0)
            integrity.MarkNoStream();
        info->FileTags() = MatroskaTag::FileTags(segment->tags, segment->title, segment->writingApp);
        info->SetType(docType == "webm" ? "WebM Video" : "Matroska Video");
        return true;
    }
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
        if (tagSeconds(stats) > 0.0)
            seconds = tagSeconds(stats);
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
            // A duration too long for the field stays 0.
            // A video whose duration is refused is still there: 1 s.
            info->SetDuration(Rounding::VideoSeconds(seconds, (seconds > 0.0 && seconds < 0.5) || durationRefused));
            info->SetWidth(Rounding::Fit32(track.width));
            info->SetHeight(Rounding::Fit32(track.height));
            // DefaultDuration is the nanoseconds of one frame.
            float frameRate = 0.0f;
            if (track.defaultDuration != 0)
                frameRate = static_cast<float>(1e9 / static_cast<double>(track.defaultDuration));
            else if (stats != nullptr && stats->hasFrames && seconds > 0.0)
                frameRate = static_cast<float>(static_cast<double>(stats->frames) / seconds);
            else
                frameRate = static_cast<float>(segment->MeasuredFrameRate(track.number));
            info->SetFrameRate(frameRate);
            info->SetVideoCodec(track.VideoCodecText().c_str());
            videoSeconds = seconds;
            videoBpsKnown = bpsKnown;
            videoBps = static_cast<uint64_t>(bps);
            StreamDetails& details = info->VideoDetails();
            details.language = track.Language();
            details.title = track.name;
            details.tags = MatroskaTag::TrackTags(segment->tags, track.uid);
        }
        else if (track.type == MatroskaTrack::kAudio)
        {
            AudioTrack entry = AudioTrack::Zeroed();
            uint32_t headerKbps = 0;
            entry.SetCodec(track.AudioCodecText(headerKbps));
            entry.channels = Rounding::Fit16(track.channels);
            // With SBR the output rate is twice the core rate.
            const double rate =
                track.outputSamplingFrequency > 0.0 ? track.outputSamplingFrequency : track.samplingFrequency;
            entry.sampleRate = Rounding::Nearest(rate);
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
                    entry.bitrate = Rounding::AverageKbps(segment->DeclaredLength(), seconds);
            }
            if (entry.bitrate > Rounding::kMaxAudioKbps)
            {
                entry.bitrate = 0;
                integrity.MarkDamaged(0);
            }
            audioKbps += entry.bitrate;
            audioRateUnknown = audioRateUnknown || entry.bitrate == 0;
            StreamDetails* details = info->AudioDetails(info->AppendAudioTrack(entry));
            details->language = track.Language();
            details->title = track.name;
            details->tags = MatroskaTag::TrackTags(segment->tags, track.uid);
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
            const uint32_t total = Rounding::AverageKbps(segment->DeclaredLength(), videoSeconds);
            info->SetVideoBitrate(audioRateUnknown ? 0 : Rounding::VideoKbps(total, audioKbps));
        }
    }
    info->FileTags() = MatroskaTag::FileTags(segment->tags, segment->title, segment->writingApp);
    const std::string type = std::string(docType == "webm" ? "WebM" : "Matroska") + (hasVideo ? " Video" : " Audio");
    info->SetType(type.c_str());
    return true;
}
