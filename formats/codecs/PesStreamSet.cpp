#include "formats/codecs/PesStreamSet.h"

#include <algorithm>
#include <cstring>

#include "formats/codecs/PesAudioFormat.h"
#include "formats/codecs/PesVideoFormat.h"
#include "formats/io/Rounding.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
const uint64_t kWrap = uint64_t(1) << 33;
const double kClockRate = 90000.0;
// How far before the first timestamp another may lie (B-frames shown
// before the picture that comes first, an audio stream starting earlier):
// ten minutes. Anything further back is taken as a wrap forward.
const uint64_t kBackward = 10 * 60 * 90000;

// Frame rates outside these are no rates a picture stream is shown at (a
// damaged header, timestamps far apart): taken as unknown, so that they
// cannot stretch a duration.
const double kMinFrameRate = 0.1;
const double kMaxFrameRate = 1000.0;

// How near each other two timestamps of a stream lie for each to vouch for
// the other: its packets follow well within this (a few per second), a
// damaged timestamp lies anywhere in 26 hours.
const int64_t kNeighbourTicks = 10 * 90000;

// The timestamps of values that lie within kNeighbourTicks of another one;
// all of them when none does.
std::vector<int64_t> Vouched(const std::vector<int64_t>& values)
{
    std::vector<int64_t> kept;
    for (size_t i = 0; i < values.size(); ++i)
    {
        for (size_t j = 0; j < values.size(); ++j)
        {
            const int64_t gap = values[i] > values[j] ? values[i] - values[j] : values[j] - values[i];
            if (i != j && gap <= kNeighbourTicks)
            {
                kept.push_back(values[i]);
                break;
            }
        }
    }
    return kept.empty() ? values : kept;
}

double PlausibleRate(double rate)
{
    return rate >= kMinFrameRate && rate <= kMaxFrameRate ? rate : 0.0;
}

bool IsVideo(StreamCoding coding)
{
    return coding == StreamCoding::MpegVideo || coding == StreamCoding::H264 || coding == StreamCoding::Hevc;
}

uint32_t Seconds(int64_t ticks)
{
    return Rounding::RoundSeconds(double(ticks) / kClockRate);
}
}

int64_t PesStreamSet::Timeline::Offset(uint64_t stamp)
{
    stamp &= kWrap - 1;
    if (!started)
    {
        started = true;
        origin = stamp;
    }
    const uint64_t forward = (stamp - origin) & (kWrap - 1);
    return forward >= kWrap - kBackward ? int64_t(forward) - int64_t(kWrap) : int64_t(forward);
}

void PesStreamSet::Window::Add(int64_t offset)
{
    if (early.size() < kKept)
        early.push_back(offset);
    if (late.size() < kKept)
    {
        late.push_back(offset);
    }
    else
    {
        late[lateNext] = offset;
        lateNext = (lateNext + 1) % kKept;
    }
}

bool PesStreamSet::Window::Ends(int64_t& first, int64_t& last) const
{
    if (early.empty())
        return false;
    const std::vector<int64_t> start = Vouched(early);
    const std::vector<int64_t> end = Vouched(late);
    first = *std::min_element(start.begin(), start.end());
    last = *std::max_element(end.begin(), end.end());
    // Fewer than 2 kKept timestamps: the two lists overlap, and the
    // window's ends are those of all of them.
    first = std::min(first, *std::min_element(end.begin(), end.end()));
    last = std::max(last, *std::max_element(start.begin(), start.end()));
    return true;
}

bool PesStreamSet::Ends(const Stream& stream, int64_t& first, int64_t& last)
{
    int64_t windowFirst = 0;
    int64_t windowLast = 0;
    const bool inWindow = stream.window.Ends(windowFirst, windowLast);
    if (!stream.timed && !inWindow)
        return false;
    first = stream.timed ? stream.first : windowFirst;
    last = stream.timed ? stream.last : windowLast;
    if (inWindow)
    {
        first = std::min(first, windowFirst);
        last = std::max(last, windowLast);
    }
    return true;
}

int PesStreamSet::Add(uint32_t key, StreamCoding coding)
{
    const int known = Find(key);
    if (known >= 0)
        return known;
    if (streams.size() >= kMaxStreams)
        return -1;
    Stream stream;
    stream.key = key;
    stream.coding = coding;
    streams.push_back(stream);
    return static_cast<int>(streams.size() - 1);
}

int PesStreamSet::Find(uint32_t key) const
{
    for (size_t i = 0; i < streams.size(); ++i)
    {
        if (streams[i].key == key)
            return static_cast<int>(i);
    }
    return -1;
}

void PesStreamSet::BeginTail()
{
    // The bytes after a stream's last timed packet are counted again from
    // its first timed packet in the tail; until then the head's count holds.
    inTail = true;
    for (Stream& stream : streams)
    {
        stream.inPacket = false;
        // The head's ends are settled; the tail's timestamps vouch for
        // each other only.
        stream.timed = Ends(stream, stream.first, stream.last);
        stream.window = Window();
    }
}

size_t PesStreamSet::Capacity(const Stream& stream) const
{
    if (inTail || stream.coding == StreamCoding::Subtitle || stream.coding == StreamCoding::Lpcm)
        return 0;
    return IsVideo(stream.coding) ? kVideoBytes : kAudioBytes;
}

void PesStreamSet::Keep(Stream& stream, const unsigned char* payload, size_t size)
{
    const size_t capacity = Capacity(stream);
    if (stream.head.size() < capacity)
        stream.head.insert(stream.head.end(), payload, payload + std::min(size, capacity - stream.head.size()));
    if (!stream.inPacket)
        return;
    stream.trailingBytes += size;
    if (stream.coding != StreamCoding::MpegVideo)
        return;
    for (size_t i = 0; i < size; ++i)
    {
        stream.recent = stream.recent << 8 | payload[i];
        if (stream.recent == 0x00000100)  // picture start code
            ++stream.pictures;
    }
}

void PesStreamSet::PacketStart(int index, bool hasPts, uint64_t pts, const unsigned char* payload, size_t size)
{
    if (index < 0 || size_t(index) >= streams.size())
        return;
    Stream& stream = streams[size_t(index)];
    if (hasPts)
    {
        const int64_t offset = times.Offset(pts);
        stream.window.Add(offset);
        if (!inTail && stream.headTimes.size() < kHeadTimes)
            stream.headTimes.push_back(offset);
        stream.inPacket = true;
        stream.trailingBytes = 0;
        stream.lastTimed = offset;
        stream.pictures = 0;
        stream.recent = 0xFFFFFFFF;
    }
    Keep(stream, payload, size);
}

void PesStreamSet::Payload(int index, const unsigned char* payload, size_t size)
{
    if (index >= 0 && size_t(index) < streams.size())
        Keep(streams[size_t(index)], payload, size);
}

void PesStreamSet::SetPcm(int index, uint16_t channels, uint32_t rate, uint32_t bitsPerSample)
{
    if (index < 0 || size_t(index) >= streams.size())
        return;
    Stream& stream = streams[size_t(index)];
    stream.pcmChannels = channels;
    stream.pcmRate = rate;
    stream.pcmBits = bitsPerSample;
}

void PesStreamSet::ClockReference(uint64_t base)
{
    const int64_t offset = clock.Offset(base);
    if (!clocked)
    {
        clocked = true;
        firstClock = offset;
        lastClock = offset;
    }
    firstClock = std::min(firstClock, offset);
    lastClock = std::max(lastClock, offset);
}

bool PesStreamSet::Fill(CMediaInfo& info, uint64_t fileSize, const char* videoType, const char* audioType) const
{
    const Stream* video = nullptr;
    PesVideoFormat videoFormat;
    Span videoSpan;
    struct Audio
    {
        AudioTrack track;
        Span span;
    };
    std::vector<Audio> audio;
    uint32_t subtitles = 0;
    Span file;
    auto widen = [&file](const Span& span) {
        if (!span.known)
            return;
        file.start = file.known ? std::min(file.start, span.start) : span.start;
        file.end = file.known ? std::max(file.end, span.end) : span.end;
        file.known = true;
    };

    for (const Stream& stream : streams)
    {
        if (stream.coding == StreamCoding::Subtitle)
        {
            ++subtitles;
        }
        else if (IsVideo(stream.coding))
        {
            if (video != nullptr)
                continue;
            video = &stream;
            videoFormat.Read(stream.coding, stream.head.data(), stream.head.size());
            videoFormat.frameRate = PlausibleRate(videoFormat.frameRate);
            if (videoFormat.frameRate <= 0.0 && stream.headTimes.size() > 1)
            {
                // The shortest step between the pictures' timestamps.
                std::vector<int64_t> sorted = stream.headTimes;
                std::sort(sorted.begin(), sorted.end());
                int64_t step = 0;
                for (size_t i = 1; i < sorted.size(); ++i)
                {
                    const int64_t delta = sorted[i] - sorted[i - 1];
                    if (delta > 0 && (step == 0 || delta < step))
                        step = delta;
                }
                if (step > 0)
                    videoFormat.frameRate = PlausibleRate(kClockRate / double(step));
            }
            int64_t first = 0;
            int64_t last = 0;
            if (Ends(stream, first, last))
            {
                // The pictures behind the last timestamp follow it one
                // frame apart; the last one lasts one frame. A last timed
                // packet whose timestamp did not count tells nothing.
                const double period = videoFormat.frameRate > 0.0 ? kClockRate / videoFormat.frameRate : 0.0;
                const double later = stream.pictures > 1 ? double(stream.pictures - 1) * period : 0.0;
                if (stream.lastTimed <= last)
                    last = std::max(last, stream.lastTimed + int64_t(later + 0.5));
                videoSpan = Span{true, first, last + int64_t(period + 0.5)};
                widen(videoSpan);
            }
        }
        else
        {
            PesAudioFormat format;
            if (stream.coding == StreamCoding::Lpcm)
            {
                if (stream.pcmRate == 0)
                    continue;
                format.Pcm(stream.pcmChannels, stream.pcmRate, stream.pcmBits);
            }
            else if (!format.Read(stream.coding, stream.head.data(), stream.head.size()))
            {
                continue;
            }
            Audio entry;
            std::memset(&entry.track, 0, sizeof entry.track);
            entry.track.SetCodec(format.codec);
            entry.track.channels = format.channels;
            entry.track.sampleRate = format.sampleRate;
            entry.track.bitrate = Rounding::Kbps(format.bitrate);
            int64_t first = 0;
            int64_t last = 0;
            if (Ends(stream, first, last))
            {
                // The last timed packet plays for as long as its bytes (and
                // those of the packets after it without a timestamp) last.
                double tail = 0.0;
                if (format.bitrate > 0.0)
                    tail = double(stream.trailingBytes) * 8.0 / format.bitrate * kClockRate;
                else if (format.sampleRate != 0)
                    tail = double(format.samplesPerFrame) / format.sampleRate * kClockRate;
                entry.span = Span{true, first, last + int64_t(tail + 0.5)};
                widen(entry.span);
            }
            audio.push_back(entry);
        }
    }
    if (video == nullptr && audio.empty() && subtitles == 0)
        return false;

    // No span is believed past what the file's bytes last at the lowest
    // rate: a damaged timestamp, not a time; unknown, and the file marked.
    const double longest = static_cast<double>(fileSize) / Rounding::kMinBytesPerSecond + 1.0;
    auto plausible = [&](int64_t span) -> int64_t {
        if (double(span) / kClockRate <= longest)
            return span;
        info.GetIntegrity().MarkDamaged(0);
        return 0;
    };
    int64_t ticks = file.known ? file.end - file.start : 0;
    if (!file.known && clocked)
        ticks = lastClock - firstClock;
    ticks = plausible(ticks);
    const double seconds = double(ticks) / kClockRate;
    const uint32_t fileSeconds = Seconds(ticks);

    uint64_t audioKbps = 0;
    for (Audio& entry : audio)
    {
        entry.track.duration = entry.span.known ? Seconds(plausible(entry.span.end - entry.span.start)) : fileSeconds;
        audioKbps += entry.track.bitrate;
        info.SetAudioTrack(info.AddAudioTrack(), entry.track);
    }
    info.subtitleCount = subtitles;
    info.SetDuration(0);
    if (video != nullptr)
    {
        // A video stream, however short, has a duration: 0 would say it
        // has none.
        const uint32_t videoSeconds =
            videoSpan.known ? Seconds(plausible(videoSpan.end - videoSpan.start)) : fileSeconds;
        info.SetDuration(videoSeconds == 0 ? 1 : videoSeconds);
        info.SetWidth(videoFormat.width);
        info.SetHeight(videoFormat.height);
        info.SetFrameRate(static_cast<float>(videoFormat.frameRate));
        info.SetVideoCodec(videoFormat.codec.c_str());
        // The file's rate less the audio's.
        const uint32_t total = seconds > 0.0 ? Rounding::Kbps(double(fileSize) * 8.0 / seconds) : 0;
        info.SetVideoBitrate(total > audioKbps ? static_cast<uint32_t>(total - audioKbps) : 0);
    }
    info.SetType(video != nullptr ? videoType : audioType);
    return true;
}
