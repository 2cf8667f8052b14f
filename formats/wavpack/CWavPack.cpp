#include "formats/wavpack/CWavPack.h"

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/tags/TrailingTags.h"
#include "formats/wavpack/WavPackStream.h"

namespace
{
const uint16_t kWavPackTag = 0x5756;  // "WV", WavPack's WAVE format tag
}

bool CWavPack::Probe(const FileHead& head)
{
    return head.HasBehindTags("wvpk", 4);
}

bool CWavPack::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CWavPack::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    WavPackStream stream;
    if (!stream.Read(file->Source(), start, length))
        return false;

    AudioStreamRecord record;
    // Hybrid files alone are lossy; mediainfo says so of them.
    const std::string name = std::string(FindAudioCodec(kWavPackTag)) + (stream.hybrid ? " (Hybrid lossy)" : " (Lossless)");
    record.codec = FormatAudioCodec(name.c_str(), kWavPackTag);
    record.channels = static_cast<uint16_t>(stream.channels);  // 4096 at most
    record.sampleRate = stream.nativeRate;
    record.seconds = static_cast<double>(stream.samples) / stream.sampleRate;
    // Every byte of the blocks over the duration: the file less its tags.
    record.bitsPerSecond =
        AudioStreamRecord::BitsOver(length - start - TrailingTags::Size(file->Source(), start, length), record.seconds);
    record.Fill(*info, "WavPack Audio", file->Length());
    AddSurroundingTags(start, length);
    return true;
}
