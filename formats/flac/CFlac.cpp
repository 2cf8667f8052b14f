#include "formats/flac/CFlac.h"

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/flac/FlacStreamInfo.h"
#include "formats/io/ByteSource.h"
#include "formats/tags/TrailingTags.h"

namespace
{
const uint16_t kFlacTag = 0xF1AC;
}

bool CFlac::Probe(const FileHead& head)
{
    return head.HasBehindTags("fLaC", 4);
}

bool CFlac::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CFlac::Analyse(AnalysisProgress*)
{
    const int64_t fileLength = file->Length();
    if (fileLength < 0)
        return false;
    const uint64_t length = static_cast<uint64_t>(fileLength);
    FlacStreamInfo stream;
    if (!stream.Read(file->Source(), start, length) || stream.channels == 0 || stream.sampleRate == 0)
        return false;

    AudioStreamRecord record;
    record.codec = FormatAudioCodec(FindAudioCodec(kFlacTag), kFlacTag);
    record.channels = static_cast<uint16_t>(stream.channels);
    record.sampleRate = stream.sampleRate;
    record.seconds = static_cast<double>(stream.totalSamples) / stream.sampleRate;
    // The audio frames' bytes over the duration; unknown (0) when the
    // encoder wrote no sample count or the metadata could not all be read.
    if (stream.audioStart != 0 && stream.totalSamples != 0 && stream.audioStart <= length)
    {
        uint64_t bytes = length - stream.audioStart;
        if (TrailingTags::HasId3v1(file->Source(), stream.audioStart, length))
            bytes -= TrailingTags::kId3v1Size;
        record.bitsPerSecond = AudioStreamRecord::BitsOver(bytes, record.seconds);
    }
    record.Fill(*info, "FLAC Audio");
    return true;
}
