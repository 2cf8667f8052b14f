#include "formats/tta/CTta.h"

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/tags/TrailingTags.h"
#include "formats/tta/TtaHeader.h"

namespace
{
const uint16_t kTtaTag = 0x77A1;  // TTA's WAVE format tag
}

bool CTta::Probe(const FileHead& head)
{
    return head.HasBehindTags("TTA1", 4);
}

bool CTta::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CTta::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    unsigned char bytes[TtaHeader::kSize];
    TtaHeader header;
    if (!header.Parse(bytes, file->Source().ReadAt(start, bytes, sizeof bytes)) || header.channels == 0 ||
        header.sampleRate == 0)
        return false;

    AudioStreamRecord record;
    record.codec = FormatAudioCodec(FindAudioCodec(kTtaTag), kTtaTag);
    record.channels = header.channels;
    record.sampleRate = header.sampleRate;
    record.seconds = static_cast<double>(header.samples) / header.sampleRate;
    // Header, seek table and frames over the duration: the file less its tags.
    record.bitsPerSecond =
        AudioStreamRecord::BitsOver(length - start - TrailingTags::Size(file->Source(), start, length), record.seconds);
    record.Fill(*info, "TTA Audio", file->Length());
    return true;
}
