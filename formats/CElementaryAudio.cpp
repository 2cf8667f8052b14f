#include "formats/CElementaryAudio.h"

#include <cstring>

#include "formats/io/Rounding.h"
#include "formats/mpeg/CMp3.h"
#include "model/CMediaInfo.h"

CElementaryAudio::CElementaryAudio(CMediaInfo* record, const SyncFrameScan::Format& frameFormat)
    : CFormat(record), frames(&frameFormat)
{
}

bool CElementaryAudio::MayStart(const FileHead& head, const SyncFrameScan::Format& format)
{
    return CMp3::Probe(head) && SyncFrameScan::MayStart(head, format);
}

bool CElementaryAudio::Open(const FileHead& head)
{
    return MayStart(head, *frames) && FindFirstFrame(head.tagEnd, head.size);
}

bool CElementaryAudio::FindFirstFrame(uint64_t start, uint64_t end)
{
    streamEnd = end;
    SyncFrameScan scan(file->Source(), streamEnd, *frames);
    return scan.Find(start, frameStart);
}

SyncFrameScan::Count CElementaryAudio::Walk()
{
    SyncFrameScan scan(file->Source(), streamEnd, *frames);
    return scan.Walk(frameStart);
}

void CElementaryAudio::Fill(const SyncFrameScan::Count& count, const std::string& codec, uint16_t channels,
                            uint32_t sampleRate, uint32_t nominalKbps, const char* type)
{
    const uint64_t streamBytes = streamEnd - frameStart;
    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    track.SetCodec(codec);
    track.channels = channels;
    track.sampleRate = sampleRate;
    track.bitrate = nominalKbps != 0 ? nominalKbps : count.AverageKbps(sampleRate, streamBytes);
    track.duration = Rounding::RoundSeconds(count.Seconds(sampleRate, streamBytes));
    info->SetAudioTrack(info->AddAudioTrack(), track);
    info->SetDuration(0);
    info->SetType(type);
}
