/*
 * Finds the audio format by scanning raw payload bytes for a frame header that its successor
 * confirms, then walking from frame to frame. A small adapter per coding gives one template the
 * same set of calls, so the scan, the walk and the bitrate rule exist once. Read picks the adapter
 * from the coding, and Opens decides which frames may start a stream. The fields are written only
 * after a frame is accepted, so a failed Read leaves them as they were. Pcm fills the same fields
 * from given values, without any scan.
 */
#include "formats/codecs/PesAudioFormat.h"

#include "formats/codecs/Ac3Header.h"
#include "formats/codecs/AdtsHeader.h"
#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/DtsHeader.h"
#include "formats/codecs/LoasFrame.h"
#include "formats/mpeg/MpegFrameHeader.h"

namespace
{
// One frame header of each coding behind the same interface: its length,
// whether a following header is of the same stream, and what it states.
struct MpegFrame
{
    MpegFrameHeader header;
    // The header parser takes no size, so four bytes are checked for first. A zero length is
    // refused because the walk in ReadFrames would never advance on it.
    bool Parse(const unsigned char* b, size_t size) { return size >= 4 && header.Parse(b) && Length() != 0; }
    uint32_t Length() const { return header.FrameLength(); }
    bool SameStream(const MpegFrame& other) const
    {
        // Layers I and II keep one bitrate (see CMp3).
        return header.SameStream(other.header) && (header.layer == 2 || header.bitrateIndex == other.header.bitrateIndex);
    }
    uint32_t Samples() const { return header.SamplesPerFrame(); }
    uint32_t Rate() const { return header.SampleRate(); }
    uint16_t Channels() const { return static_cast<uint16_t>(header.Channels()); }
    uint32_t NominalKbps() const { return header.Bitrate(); }
    std::string Codec() const
    {
        // Layer value 2 is Layer III, the same case that SameStream lets change its bitrate.
        const uint16_t tag = header.layer == 2 ? 0x0055 : 0x0050;
        return FormatAudioCodec(FindAudioCodec(tag), tag);
    }
};

struct Ac3Frame
{
    Ac3Header header;
    bool Parse(const unsigned char* b, size_t size) { return header.Parse(b, size) && header.frameSize != 0; }
    uint32_t Length() const { return header.frameSize; }
    bool SameStream(const Ac3Frame& other) const { return header.SameStream(other.header); }
    // A dependent E-AC-3 substream plays at the same time as the
    // independent one before it.
    uint32_t Samples() const { return header.enhanced && header.strmtyp == 1 ? 0 : header.SamplesPerFrame(); }
    uint32_t Rate() const { return header.sampleRate; }
    uint16_t Channels() const { return header.Channels(); }
    // E-AC-3's substreams share the stream: its rate is the average.
    uint32_t NominalKbps() const { return header.enhanced ? 0 : header.bitrate; }
    std::string Codec() const { return header.enhanced ? "E-AC-3" : FormatAudioCodec(FindAudioCodec(0x2000), 0x2000); }
};

struct DtsFrame
{
    DtsHeader header;
    bool Parse(const unsigned char* b, size_t size) { return header.Parse(b, size); }
    uint32_t Length() const { return header.frameSize; }
    bool SameStream(const DtsFrame& other) const { return header.SameStream(other.header); }
    uint32_t Samples() const { return header.SamplesPerFrame(); }
    uint32_t Rate() const { return header.sampleRate; }
    uint16_t Channels() const { return header.Channels(); }
    uint32_t NominalKbps() const { return header.NominalBitrate(); }
    std::string Codec() const { return FormatAudioCodec(FindAudioCodec(0x2001), 0x2001); }
};

struct AdtsFrame
{
    AdtsHeader header;
    bool Parse(const unsigned char* b, size_t size) { return header.Parse(b, size); }
    uint32_t Length() const { return header.frameLength; }
    bool SameStream(const AdtsFrame& other) const { return header.SameStream(other.header); }
    uint32_t Samples() const { return header.SamplesPerFrame(); }
    uint32_t Rate() const { return header.SampleRate(); }
    uint16_t Channels() const { return header.Channels(); }
    // Zero means that no rate is stated, which makes ReadFrames work out the average.
    uint32_t NominalKbps() const { return 0; }
    std::string Codec() const { return FormatAudioCodec(header.ProfileName(), 0x00FF); }
};

// Only a frame with its config opens the stream; the frames that follow
// may refer to it.
struct LatmFrame
{
    LoasFrame frame;
    bool Parse(const unsigned char* b, size_t size)
    {
        // A frame that is nothing but its header is refused.
        return frame.Parse(b, size) && frame.frameSize > LoasFrame::kHeaderSize;
    }
    uint32_t Length() const { return frame.frameSize; }
    // Any following frame that parses is accepted, with or without a config of its own.
    bool SameStream(const LatmFrame&) const { return true; }
    uint32_t Samples() const { return 1024 * frame.subFrames; }
    uint32_t Rate() const { return frame.config.sampleRate; }
    uint16_t Channels() const { return frame.config.channels; }
    uint32_t NominalKbps() const { return 0; }
    std::string Codec() const { return FormatAudioCodec(frame.config.ProfileName(), 0x00FF); }
};

bool Opens(const MpegFrame&) { return true; }
// A dependent substream counts no samples, so opening with one would report a frame of 0 samples;
// the scan goes on to a frame that can stand alone.
bool Opens(const Ac3Frame& f) { return !f.header.enhanced || f.header.strmtyp != 1; }
bool Opens(const DtsFrame&) { return true; }
bool Opens(const AdtsFrame&) { return true; }
bool Opens(const LatmFrame& f) { return f.frame.hasConfig; }

// The frames of the stream from its first confirmed one, as far as they
// follow each other.
template <class Frame>
bool ReadFrames(const unsigned char* bytes, size_t size, PesAudioFormat& format)
{
    // The bytes may begin in the middle of a frame, so each offset is tried. Adding to start, not
    // subtracting from size, keeps inputs under 4 bytes from wrapping.
    for (size_t start = 0; start + 4 <= size; ++start)
    {
        Frame first;
        if (!first.Parse(bytes + start, size - start) || !Opens(first) || first.Rate() == 0)
            continue;
        Frame next;
        const size_t second = start + first.Length();
        // A frame reaching the end of the bytes has no successor to check and is accepted alone:
        // at offset 100 of 600 bytes, a length of 768 gives 868.
        const bool fills = second >= size;
        // Testing fills first also keeps size - second from wrapping.
        if (!fills && !(next.Parse(bytes + second, size - second) && first.SameStream(next)))
            continue;
        // Walk on to average the lengths.
        uint64_t bytesWalked = 0;
        uint64_t samples = 0;
        bool sameNominal = true;
        size_t at = start;
        Frame frame = first;
        // Each frame is counted before the next is looked for, so the last one adds its full
        // length even if the bytes cut it short. Followers are compared with the first frame, not
        // with the one before.
        while (true)
        {
            bytesWalked += frame.Length();
            // Dependent E-AC-3 frames add bytes but no time: 768 + 256 bytes over 1536 samples at
            // 48000 Hz average 256000 bit/s.
            samples += frame.Samples();
            sameNominal = sameNominal && frame.NominalKbps() == first.NominalKbps();
            at += frame.Length();
            Frame following;
            if (at >= size || !following.Parse(bytes + at, size - at) || !first.SameStream(following))
                break;
            frame = following;
        }
        format.codec = first.Codec();
        format.channels = first.Channels();
        format.sampleRate = first.Rate();
        format.samplesPerFrame = first.Samples();
        // The stated rate holds only if every walked frame repeats it. Otherwise the average
        // counts: frames of 384, 384 and 960 bytes with 1152 samples each at 48000 Hz give 1728 *
        // 8 * 48000 / 3456 = 192000 bit/s.
        if (first.NominalKbps() != 0 && sameNominal)
            format.bitrate = first.NominalKbps() * 1000.0;
        else
            format.bitrate = samples != 0 ? double(bytesWalked) * 8.0 * first.Rate() / double(samples) : 0.0;
        return true;
    }
    return false;
}
}

bool PesAudioFormat::Read(StreamCoding coding, const unsigned char* bytes, size_t size)
{
    switch (coding)
    {
    case StreamCoding::MpegAudio:
        return ReadFrames<MpegFrame>(bytes, size, *this);
    case StreamCoding::Ac3:
    case StreamCoding::Eac3:
        // Both codings share one adapter, since the parsed header itself tells which of the two a
        // frame is.
        return ReadFrames<Ac3Frame>(bytes, size, *this);
    case StreamCoding::Dts:
        return ReadFrames<DtsFrame>(bytes, size, *this);
    case StreamCoding::AacAdts:
        return ReadFrames<AdtsFrame>(bytes, size, *this);
    case StreamCoding::AacLatm:
        return ReadFrames<LatmFrame>(bytes, size, *this);
    default:
        return false;
    }
}

void PesAudioFormat::Pcm(uint16_t channelCount, uint32_t rate, uint32_t bitsPerSample)
{
    codec = "PCM big-endian";
    channels = channelCount;
    sampleRate = rate;
    samplesPerFrame = 0;
    // The cast comes first so that the product is formed in floating point and cannot overflow 32
    // bits; 2 channels at 48000 Hz and 16 bits give 1536000 bit/s.
    bitrate = double(channelCount) * rate * bitsPerSample;
}
