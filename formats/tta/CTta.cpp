#include "formats/tta/CTta.h"

#include <cmath>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/io/Rounding.h"
#include "formats/tags/TrailingTags.h"
#include "formats/tta/TtaHeader.h"
#include "model/CMediaInfo.h"

namespace
{
const uint16_t kTtaTag = 0x77A1;  // TTA's WAVE format tag
// Below 1 kHz no sound is stored (telephony's 8 kHz is the least in use).
const uint32_t kMinRate = 1000;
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
        header.sampleRate < kMinRate || header.sampleRate > Rounding::kMaxSampleRate)
        return false;

    AudioStreamRecord record;
    record.codec = FormatAudioCodec(FindAudioCodec(kTtaTag), kTtaTag);
    record.channels = header.channels;
    record.sampleRate = header.sampleRate;
    record.seconds = static_cast<double>(header.samples) / header.sampleRate;
    // Each sample of each channel costs a bit at least (its Rice code ends
    // in one), and the seek table 4 bytes a frame of 256/245 s: a file
    // shorter than that is cut, its duration the whole's.
    const double frames = std::ceil(record.seconds * 245.0 / 256.0);
    const double least = double(TtaHeader::kSize) + 4.0 * frames + 4.0 +
                         std::ceil(static_cast<double>(header.samples) * header.channels / 8.0);
    if (least > double(length - start))
    {
        info->GetIntegrity().MarkCut(static_cast<uint64_t>(least - double(length - start)));
        info->GetIntegrity().MarkDurationsFromHeaders();
    }
    // Header, seek table and frames over the duration: the file less its tags.
    record.bitsPerSecond =
        AudioStreamRecord::BitsOver(length - start - TrailingTags::Size(file->Source(), start, length), record.seconds);
    record.Fill(*info, "TTA Audio", file->Length());
    AddSurroundingTags(start, length);
    return true;
}
