#include "formats/CElementaryAudio.h"

#include "formats/codecs/AudioStreamRecord.h"
#include "formats/mpeg/CMp3.h"
#include "formats/mpeg/MpegFrameHeader.h"
#include "model/CMediaInfo.h"

CElementaryAudio::CElementaryAudio(CMediaInfo* record, const SyncFrameScan::Format& frameFormat)
    : CFormat(record), frames(&frameFormat)
{
}

namespace
{
// Whether the data behind the tags opens with two MPEG audio frames, one
// behind the other: a file for the MPEG audio row, which none of these
// streams can be (an ADTS header is no valid MPEG one, AC-3 and DTS syncs
// begin with other bytes). Most MP3 files end here rather than being
// searched three times for other sync words.
bool OpensWithMpegAudio(const FileHead& head)
{
    MpegFrameHeader first;
    MpegFrameHeader second;
    if (head.tagEnd + 4 > head.length || !first.Parse(head.bytes + head.tagEnd) || first.FrameLength() == 0)
        return false;
    const uint64_t next = head.tagEnd + first.FrameLength();
    return next + 4 <= head.length && second.Parse(head.bytes + next) && first.SameStream(second);
}
}

bool CElementaryAudio::MayStart(const FileHead& head, const SyncFrameScan::Format& format)
{
    return CMp3::Probe(head) && !OpensWithMpegAudio(head) && SyncFrameScan::MayStart(head, format);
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
    AudioStreamRecord record;
    record.codec = codec;
    record.channels = channels;
    record.sampleRate = sampleRate;
    record.seconds = count.Seconds(sampleRate, streamBytes);
    // Whole kbit/s already: in bit/s they round back to themselves.
    record.bitsPerSecond = (nominalKbps != 0 ? nominalKbps : count.AverageKbps(sampleRate, streamBytes)) * 1000.0;
    record.Fill(*info, type, file->Length());
    AddSurroundingTags(frameStart, streamEnd);
}
