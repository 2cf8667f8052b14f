#include "formats/isom/CIsoMedia.h"

#include <limits>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/io/Rounding.h"
#include "formats/isom/EsDescriptor.h"
#include "formats/isom/IsoBoxReader.h"
#include "formats/isom/IsoTrack.h"
#include "formats/isom/MovieReader.h"
#include "formats/mpeg/MpegFrameHeader.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"
#include "model/Integrity.h"

namespace
{
using Rounding::Kbps;
using Rounding::RoundSeconds;

// Above this a time scale is no audio sample rate.
const uint32_t kMaxSampleRate = 768000;

// Frames per second: the samples over the media time. Where the moov
// holds no samples (a fragmented movie), the fragments' samples over
// their own durations, else the default sample duration of trex.
float FrameRate(const IsoTrack& track, bool fragmented)
{
    const double media = track.MediaSeconds();
    if (fragmented && track.sampleCount == 0 && track.mediaScale > 0)
    {
        if (track.fragmentSamples > 0 && track.fragmentDuration > 0)
            return static_cast<float>(static_cast<double>(track.fragmentSamples) * track.mediaScale /
                                      static_cast<double>(track.fragmentDuration));
        if (track.fragmentSamples == 0 && track.defaultDuration > 0)
            return static_cast<float>(static_cast<double>(track.mediaScale) / track.defaultDuration);
    }
    if (track.Counted() && media > 0.0)
        return static_cast<float>(track.AllSamples() / media);
    return std::numeric_limits<float>::quiet_NaN();
}

// Boxes looked at from the start of the file when Open meets a file that
// does not start with "ftyp" or "moov".
const int kOpenWalk = 64;

// MPEG audio in an ISO file (mp4a of object type 0x69 or 0x6B, ".mp3") is
// Layer I, II or III, and writers put 2 channels in every entry: the first
// frame header, four bytes at the first chunk, tells. Returns false when
// those bytes are no frame header.
bool ReadMpegAudioHeader(IsoBoxReader& reader, uint64_t position, uint16_t& tag, uint16_t& channels,
                         uint32_t& sampleRate)
{
    unsigned char h[4];
    MpegFrameHeader header;
    if (position == 0 || reader.Read(position, reader.FileLength(), h, 4) < 4 || !header.Parse(h))
        return false;
    sampleRate = header.SampleRate();
    channels = static_cast<uint16_t>(header.Channels());
    tag = header.layer == 2 ? 0x0055 : 0x0050;
    return true;
}
}

bool CIsoMedia::Probe(const FileHead& head)
{
    // The type of the first box.
    static const char* const kFirstBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "styp", "moof"};
    for (const char* type : kFirstBoxes)
    {
        if (head.Has(4, type, 4))
            return true;
    }
    return false;
}

bool CIsoMedia::Open(const FileHead&)
{
    const int64_t length = file->Length();
    if (length < 8)
        return false;
    IsoBoxReader reader(file->Source(), static_cast<uint64_t>(length));
    IsoBox box;
    if (!reader.ReadHeader(0, reader.FileLength(), box))
        return false;
    // styp or moof first: a media segment of a fragmented movie.
    if (box.Is("ftyp") || box.Is("moov") || box.Is("styp") || box.Is("moof"))
        return true;
    if (!box.Is("mdat") && !box.Is("free") && !box.Is("skip") && !box.Is("wide"))
        return false;
    // Old QuickTime files have no ftyp: the movie box may come after the
    // media data. Only the headers of the top-level boxes are read.
    for (int i = 0; i < kOpenWalk; ++i)
    {
        if (!reader.ReadHeader(box.end, reader.FileLength(), box))
            return false;
        if (box.Is("moov"))
            return true;
    }
    return false;
}

bool CIsoMedia::Analyse(AnalysisProgress*)
{
    const int64_t length = file->Length();
    if (length < 8)
        return false;
    IsoBoxReader reader(file->Source(), static_cast<uint64_t>(length));
    MovieReader movie(reader);
    if (!movie.ReadFile())
    {
        // A media segment (styp, moof) holds samples of a movie whose moov
        // is in another file: its type is known, its streams are not.
        if (!movie.segment)
            return false;
        info->GetIntegrity().MarkNoStream();
        info->SetType("MP4 Video");
        return true;
    }
    Integrity& integrity = info->GetIntegrity();
    if (reader.DeclaredLength() > reader.FileLength())
        integrity.MarkCut(reader.DeclaredLength() - reader.FileLength());
    if (movie.unbacked)
        integrity.MarkDamaged(0);
    // A duration no witness vouches for, or a bitrate no audio has: n/a.
    auto seconds = [&](const IsoTrack& track) {
        const double value = movie.Seconds(track);
        if (value == 0.0 && (track.headerDuration > 0 || track.mediaDuration > 0))
            integrity.MarkDamaged(0);
        return value;
    };

    bool haveVideo = false;
    bool haveAudio = false;
    for (const IsoTrack& track : movie.tracks)
    {
        if (track.HandlerIs("vide") && track.entry[0] != '\0' && !haveVideo)
        {
            haveVideo = true;
            const double media = track.MediaSeconds();
            // An init segment (a fragmented movie, no fragment): its sample
            // entry tells that the video is there.
            const bool initSegment = movie.fragmented && !movie.fragmentsMet;
            info->SetDuration(Rounding::VideoSeconds(seconds(track), media > 0.0 || initSegment));
            info->SetWidth(track.width);
            info->SetHeight(track.height);
            // No trustworthy sample count (a damaged or cut table): the
            // frame rate is unknown and shows as such, not as 0.
            info->SetFrameRate(FrameRate(track, movie.fragmented));
            info->SetVideoCodec(track.VideoCodecText().c_str());
            info->SetVideoBitrate(track.Counted() && media > 0.0 ? Rounding::AverageKbps(track.AllBytes(), media) : 0);
            info->VideoDetails().language = track.language;
            info->VideoDetails().title = track.title;
        }
        else if (track.HandlerIs("soun") && track.entry[0] != '\0')
        {
            haveAudio = true;
            AudioTrack entry = AudioTrack::Zeroed();
            entry.SetCodec(track.AudioCodecText());
            entry.channels = track.channels;
            entry.sampleRate = track.sampleRate;
            // The decoder config of AAC knows the real rate and channels: an
            // HE-AAC entry often states the core rate, and some writers put 2
            // channels in every entry.
            if (track.EntryIs("mp4a") && track.hasEsds && track.esds.objectType == 0x40)
            {
                Mpeg4AudioConfig config;
                if (config.Parse(track.esds.specific, track.esds.specificSize))
                {
                    if (config.sampleRate != 0)
                        entry.sampleRate = config.sampleRate;
                    if (config.channels != 0)
                        entry.channels = config.channels;
                }
            }
            // AMR is mono: the entry's channel count is a fixed placeholder
            // there. A rate the entry leaves at zero is the media time
            // scale, but for codecs that keep theirs in their config: n/a.
            if (track.EntryIs("samr") || track.EntryIs("sawb"))
                entry.channels = 1;
            if (track.RateInConfig())
                entry.sampleRate = 0;
            else if (entry.sampleRate == 0 && track.mediaScale <= kMaxSampleRate)
                entry.sampleRate = track.mediaScale;
            uint16_t tag;
            uint16_t channels;
            uint32_t rate;
            if (track.IsMpegAudio() && ReadMpegAudioHeader(reader, track.firstChunk, tag, channels, rate))
            {
                entry.SetCodec(FormatAudioCodec(FindAudioCodec(tag), tag));
                entry.channels = channels;
                entry.sampleRate = rate;
            }
            entry.duration = RoundSeconds(seconds(track));
            const double media = track.MediaSeconds();
            // Uncompressed: the sample size tables of QuickTime count
            // frames, not bytes.
            if (track.IsUncompressed())
                entry.bitrate = Kbps(static_cast<double>(entry.sampleRate) * entry.channels * track.UncompressedBits());
            else if (track.hasEsds && track.esds.avgBitrate != 0)
                entry.bitrate = Kbps(track.esds.avgBitrate);
            else if (track.btrtAverage != 0)
                entry.bitrate = Kbps(track.btrtAverage);
            else if (track.Counted() && media > 0.0)
                entry.bitrate = Rounding::AverageKbps(track.AllBytes(), media);
            if (entry.bitrate > Rounding::kMaxAudioKbps)
            {
                entry.bitrate = 0;
                integrity.MarkDamaged(0);
            }
            StreamDetails* details = info->AudioDetails(info->AppendAudioTrack(entry));
            details->language = track.language;
            details->title = track.title;
        }
        else if (track.IsSubtitle())
            ++info->subtitleCount;
    }
    // A movie of subtitles only is reported with them; one with no track
    // to report is reported as such.
    if (!haveVideo && !haveAudio && info->subtitleCount == 0)
        integrity.MarkNoStream();
    info->FileTags() = movie.tags;
    const bool audioOnly = haveAudio && !haveVideo;
    if (movie.quickTime)
        info->SetType(audioOnly ? "QuickTime Audio" : "QuickTime Video");
    else
        info->SetType(audioOnly ? "MP4 Audio" : "MP4 Video");
    return true;
}
