/*
 * Turns the measured values of a single audio stream into one track of the record. Fill works on
 * local copies, drops implausible values to zero in dependency order, and only then rounds and
 * stores them.
 */
#include "formats/codecs/AudioStreamRecord.h"

#include "formats/io/Rounding.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

double AudioStreamRecord::BitsOver(uint64_t bytes, double seconds)
{
    return seconds > 0.0 ? static_cast<double>(bytes) * 8.0 / seconds : 0.0;
}

void AudioStreamRecord::Fill(CMediaInfo& info, const char* type, uint64_t fileBytes) const
{
    uint32_t rate = sampleRate;
    double length = seconds;
    double bits = bitsPerSecond;
    bool damaged = false;
    if (rate > Rounding::kMaxSampleRate)
    {
        rate = 0;
        length = 0.0;
        bits = 0.0;
        damaged = true;
    }
    // The extra second keeps very small files from failing; a length already zeroed with the rate
    // passes here, as its bitrate does below.
    if (length > static_cast<double>(fileBytes) / Rounding::kMinBytesPerSecond + 1.0)
    {
        length = 0.0;
        bits = 0.0;
        damaged = true;
    }
    // The limit is in kbit/s, bits in bit/s, hence the factor 1000.
    if (bits > Rounding::kMaxAudioKbps * 1000.0)
    {
        bits = 0.0;
        damaged = true;
    }
    if (damaged)
        info.GetIntegrity().MarkDamaged(0);
    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(codec);
    track.channels = channels;
    track.sampleRate = rate;
    track.bitrate = Rounding::Kbps(bits);
    track.duration = Rounding::RoundSeconds(length);
    info.AppendAudioTrack(track);
    info.SetDuration(0);
    info.SetType(type);
}
