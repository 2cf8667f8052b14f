#include "formats/flac/CFlac.h"

#include <cstring>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/flac/FlacStreamInfo.h"
#include "formats/io/ByteSource.h"
#include "formats/io/Rounding.h"
#include "formats/tags/Id3v1Tag.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
const uint16_t kFlacTag = 0xF1AC;
}

bool CFlac::Probe(const FileHead& head)
{
    // Behind the ID3v2 tags; a tag larger than the head puts the marker
    // beyond it.
    if (head.tagEnd + 4 <= head.length)
        return head.Has(static_cast<size_t>(head.tagEnd), "fLaC", 4);
    char marker[4];
    return head.source.ReadAt(head.tagEnd, marker, sizeof marker) == sizeof marker &&
           std::memcmp(marker, "fLaC", 4) == 0;
}

bool CFlac::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CFlac::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    FlacStreamInfo stream;
    if (!stream.Read(file->Source(), start, length) || stream.channels == 0 || stream.sampleRate == 0)
        return false;

    const double seconds = static_cast<double>(stream.totalSamples) / stream.sampleRate;
    // The audio frames' bytes over the duration; unknown (0) when the
    // encoder wrote no sample count or the metadata could not all be read.
    uint32_t kbps = 0;
    if (stream.audioStart != 0 && stream.totalSamples != 0 && stream.audioStart <= length)
    {
        uint64_t bytes = length - stream.audioStart;
        // An ID3v1 tag behind the frames is no audio.
        Id3v1Tag tag;
        if (bytes >= Id3v1Tag::kSize && tag.Read(file->Source(), length))
            bytes -= Id3v1Tag::kSize;
        kbps = Rounding::AverageKbps(static_cast<double>(bytes), seconds);
    }

    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(FormatAudioCodec(FindAudioCodec(kFlacTag), kFlacTag));
    track.channels = static_cast<uint16_t>(stream.channels);
    track.sampleRate = stream.sampleRate;
    track.bitrate = kbps;
    track.duration = Rounding::RoundSeconds(seconds);
    info->AppendAudioTrack(track);
    info->SetDuration(0);
    info->SetType("FLAC Audio");
    return true;
}
