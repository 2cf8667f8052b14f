#include "formats/codecs/AudioStreamRecord.h"

#include "formats/io/Rounding.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

double AudioStreamRecord::BitsOver(uint64_t bytes, double seconds)
{
    return seconds > 0.0 ? static_cast<double>(bytes) * 8.0 / seconds : 0.0;
}

void AudioStreamRecord::Fill(CMediaInfo& info, const char* type) const
{
    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(codec);
    track.channels = channels;
    track.sampleRate = sampleRate;
    // Above 1 Gbit/s no audio stream runs: the bytes of a file whose
    // declared duration is damaged, or far too short for them. Unknown.
    track.bitrate = bitsPerSecond <= double(Rounding::kMaxAudioKbps) * 1000.0 ? Rounding::Kbps(bitsPerSecond) : 0;
    track.duration = Rounding::RoundSeconds(seconds);
    info.AppendAudioTrack(track);
    info.SetDuration(0);
    info.SetType(type);
}
