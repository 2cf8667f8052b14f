#include "formats/flv/CFlv.h"

#include <cstring>
#include <limits>
#include <vector>

#include "formats/flv/FlvAudioTag.h"
#include "formats/flv/FlvHeader.h"
#include "formats/flv/FlvMetaData.h"
#include "formats/flv/FlvTagHeader.h"
#include "formats/flv/FlvVideoTag.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "model/CMediaInfo.h"

namespace
{
// The first tags walked for the metadata and the first audio and video
// tags: writers put them first, within a few tags.
const int kFirstTags = 64;
// Bytes of script data read: onMetaData with its keyframe tables (two
// numbers a keyframe) fits for hours of video.
const size_t kMaxScript = 1 << 20;
// Bytes of an audio or video tag read: the codec headers at its start.
const size_t kMaxCodecHeader = 4096;
// Tags looked at from the end for the last audio or video timestamp (a
// script tag may close the file).
const int kLastTags = 8;

// Rounded kbit/s of 1000 bits from the kbit/s of 1024 bits that writers
// store in onMetaData.
uint32_t DataRate(const std::optional<double>& rate)
{
    return rate ? Rounding::Truncate32(*rate * 1024.0 / 1000.0 + 0.5) : 0;
}
}

bool CFlv::Probe(const FileHead& head)
{
    FlvHeader header;
    return header.Parse(head.bytes, head.length);
}

bool CFlv::Open(const FileHead& head)
{
    FlvHeader header;
    if (!header.Parse(head.bytes, head.length))
        return false;
    fileLength = head.size;
    dataOffset = header.dataOffset;
    return true;
}

bool CFlv::Believed(const std::optional<double>& value, double lowest, double highest)
{
    if (!value)
        return false;
    if (*value >= lowest && *value <= highest)
        return true;
    info->GetIntegrity().MarkDamaged(0);
    return false;
}

uint32_t CFlv::LastTimestamp()
{
    // Each tag is followed by its size: from the end, tag by tag.
    uint64_t end = fileLength;
    for (int i = 0; i < kLastTags && end >= uint64_t(dataOffset) + 4 + FlvTagHeader::kSize + 4; ++i)
    {
        unsigned char size[4];
        if (file->Source().ReadAt(end - 4, size, 4) != 4)
            return 0;
        const uint32_t tagSize = ByteOrder::Be32(size);
        if (tagSize < FlvTagHeader::kSize || tagSize > end - 4 - dataOffset)
            return 0;
        const uint64_t start = end - 4 - tagSize;
        unsigned char bytes[FlvTagHeader::kSize];
        FlvTagHeader tag;
        if (file->Source().ReadAt(start, bytes, sizeof bytes) != sizeof bytes || !tag.Parse(bytes, sizeof bytes) ||
            tag.TagSize() != tagSize)
            return 0;
        if (tag.type != FlvTagHeader::Script)
            return tag.timestamp;
        end = start;
    }
    return 0;
}

bool CFlv::Analyse(AnalysisProgress*)
{
    FlvMetaData meta;
    FlvAudioTag audio;
    FlvVideoTag video;
    bool haveMeta = false;
    bool haveAudio = false;
    bool haveVideo = false;
    // The first tags: past the body offset and PreviousTagSize0.
    uint64_t at = uint64_t(dataOffset) + 4;
    std::vector<unsigned char> data;
    for (int i = 0; i < kFirstTags && !(haveMeta && haveAudio && haveVideo); ++i)
    {
        unsigned char bytes[FlvTagHeader::kSize];
        FlvTagHeader tag;
        if (file->Source().ReadAt(at, bytes, sizeof bytes) != sizeof bytes || !tag.Parse(bytes, sizeof bytes))
            break;
        const bool wanted = !tag.filtered && ((tag.type == FlvTagHeader::Script && !haveMeta) ||
                                              (tag.type == FlvTagHeader::Audio && !haveAudio) ||
                                              (tag.type == FlvTagHeader::Video && !haveVideo));
        if (wanted)
        {
            const size_t limit = tag.type == FlvTagHeader::Script ? kMaxScript : kMaxCodecHeader;
            data.resize(tag.dataSize < limit ? tag.dataSize : limit);
            data.resize(file->Source().ReadAt(at + FlvTagHeader::kSize, data.data(), data.size()));
            if (tag.type == FlvTagHeader::Script)
                haveMeta = meta.Parse(data.data(), data.size());
            else if (tag.type == FlvTagHeader::Audio)
                haveAudio = audio.Parse(data.data(), data.size());
            else
                haveVideo = video.Parse(data.data(), data.size());
        }
        at += tag.TagSize() + 4;
    }
    if (!haveMeta && !haveAudio && !haveVideo)
        return false;
    // Streams that the metadata names but whose first tag was not reached
    // (a cut file): the codec IDs, as a tag's first byte holds them.
    if (!haveVideo && meta.videocodecid && *meta.videocodecid < 16)
    {
        const unsigned char id = static_cast<unsigned char>(*meta.videocodecid);
        haveVideo = video.Parse(&id, 1);
    }
    if (!haveAudio && meta.audiocodecid && *meta.audiocodecid < 16)
    {
        const unsigned char id = static_cast<unsigned char>(static_cast<unsigned>(*meta.audiocodecid) << 4);
        haveAudio = audio.Parse(&id, 1);
    }

    // The metadata's duration, else the last tag's time. Neither is believed
    // past what the file's bytes last at the lowest rate: such a time was
    // not written by a muxer, and the file is marked damaged.
    const double longest = static_cast<double>(fileLength) / Rounding::kMinBytesPerSecond + 1.0;
    double seconds = meta.duration && *meta.duration > 0.0 ? *meta.duration : 0.0;
    if (seconds > longest)
    {
        info->GetIntegrity().MarkDamaged(0);
        seconds = 0.0;
    }
    if (seconds == 0.0)
        seconds = LastTimestamp() / 1000.0;
    if (seconds > longest)
    {
        info->GetIntegrity().MarkDamaged(0);
        seconds = 0.0;
    }
    const uint32_t audioKbps = haveAudio ? FillAudio(meta, audio, seconds) : 0;
    if (haveVideo)
        FillVideo(meta, video, seconds, audioKbps);
    info->SetType(haveVideo ? "FLV Video" : "FLV Audio");
    return true;
}

void CFlv::FillVideo(const FlvMetaData& meta, const FlvVideoTag& video, double seconds, uint32_t audioKbps)
{
    // 0 would say "no video": a clip shorter than half a second shows 1 s.
    uint32_t duration = Rounding::RoundSeconds(seconds);
    if (duration == 0)
        duration = 1;
    info->SetDuration(duration);
    // onMetaData's size when it is one a picture can have (the tags store
    // 16-bit sides at most), else the first picture's; a number that no
    // stream holds (a side over 65535, a rate above 1000 fps) was damaged.
    const bool metaSize = Believed(meta.width, 0.0, 65535.0) && Believed(meta.height, 0.0, 65535.0) &&
                          *meta.width >= 1.0 && *meta.height >= 1.0;
    info->SetWidth(metaSize ? Rounding::Truncate32(*meta.width + 0.5) : video.width);
    info->SetHeight(metaSize ? Rounding::Truncate32(*meta.height + 0.5) : video.height);
    // The metadata's rate, else the one H.264's sequence parameter set
    // states in its timing information.
    double rate = 0.0;
    bool rateKnown = false;
    if (Believed(meta.framerate, 0.0, 1000.0))
    {
        rate = *meta.framerate;
        rateKnown = true;
    }
    else if (!meta.framerate && video.hasConfig && video.config.hasSps)
    {
        rate = video.config.sps.FrameRate();
        // Outside 0.1 to 1000 fps no picture stream is shown: a damaged set.
        rateKnown = rate >= 0.1 && rate <= 1000.0;
    }
    info->SetFrameRate(rateKnown ? static_cast<float>(rate) : std::numeric_limits<float>::quiet_NaN());
    info->SetVideoCodec(video.CodecText().c_str());
    // videodatarate is the rate the writer was asked for, which some
    // encoders do not keep to (ffmpeg's screen video writes 200 kbit/s for
    // a file of 32): above the whole file's rate, the file's rate less the
    // audio's stands in for it.
    uint32_t kbps = DataRate(meta.videodatarate);
    if (seconds > 0.0)
    {
        const uint32_t fileKbps = Rounding::AverageKbps(double(fileLength), seconds);
        if (kbps > fileKbps)
            kbps = Rounding::VideoKbps(fileKbps, audioKbps);
    }
    info->SetVideoBitrate(kbps);
}

uint32_t CFlv::FillAudio(const FlvMetaData& meta, const FlvAudioTag& audio, double seconds)
{
    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    track.SetCodec(audio.CodecText());
    // The codec's own word first, then the metadata's, then the tag's.
    track.sampleRate = audio.CodecSampleRate();
    if (track.sampleRate == 0)
        track.sampleRate = Believed(meta.audiosamplerate, 0.0, Rounding::kMaxSampleRate)
                               ? Rounding::Truncate32(*meta.audiosamplerate + 0.5)
                               : audio.TagSampleRate();
    track.channels = audio.CodecChannels();
    if (track.channels == 0)
        track.channels = (meta.stereo ? *meta.stereo : audio.stereo) ? 2 : 1;
    // A codec of a fixed rate tells it better than the metadata, which
    // writers fill with the rate they were asked for.
    if (audio.FixedBitrate())
        track.bitrate = audio.CodecBitrate(track.sampleRate, track.channels);
    else
        track.bitrate = Believed(meta.audiodatarate, 0.0, Rounding::kMaxAudioKbps * 1000.0 / 1024.0)
                            ? DataRate(meta.audiodatarate)
                            : audio.CodecBitrate(track.sampleRate, track.channels);
    track.duration = Rounding::RoundSeconds(seconds);
    info->SetAudioTrack(info->AddAudioTrack(), track);
    return track.bitrate;
}
