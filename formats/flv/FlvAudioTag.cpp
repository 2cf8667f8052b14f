/*
 * Splits the tag's first byte into fields, then tries the codec header behind it. The Codec
 * methods answer from that header when it parsed, else from constants of the format, and return 0
 * when neither tells, so that a caller can turn to the metadata or to the tag's own bits. Parse
 * has to run before the other methods mean anything.
 */
#include "formats/flv/FlvAudioTag.h"

#include "formats/codecs/AudioCodecTable.h"

bool FlvAudioTag::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 1)
        return false;
    // For example 0xAF gives format 10 (Aac), rateCode 3, sixteen bits and stereo.
    format = bytes[0] >> 4;
    rateCode = (bytes[0] >> 2) & 3;
    sixteenBits = (bytes[0] & 0x02) != 0;
    stereo = (bytes[0] & 0x01) != 0;
    hasConfig = format == Aac && size > 2 && bytes[1] == 0 && config.Parse(bytes + 2, size - 2);
    // Five bytes are the tag's own byte and the four of an MPEG frame header.
    hasMpegHeader = (format == Mp3 || format == Mp3At8k) && size >= 5 && mpeg.Parse(bytes + 1);
    return true;
}

std::string FlvAudioTag::CodecText() const
{
    uint16_t tag = 0;
    switch (format)
    {
    case PcmNative:
    case PcmLittleEndian: tag = 0x0001; break;
    case Mp3:
    case Mp3At8k: tag = 0x0055; break;
    case ALaw: tag = 0x0006; break;
    case MuLaw: tag = 0x0007; break;
    case Speex: tag = 0xA109; break;
    case Aac: return FormatAudioCodec(hasConfig ? config.ProfileName() : FindAudioCodec(0x00FF), 0x00FF);
    case Adpcm: return "Flash ADPCM";
    case Nellymoser16k:
    case Nellymoser8k:
    case Nellymoser: return "Nellymoser";
    default: return "Inconnu (FLV " + std::to_string(format) + ")";
    }
    return FormatAudioCodec(FindAudioCodec(tag), tag);
}

uint32_t FlvAudioTag::CodecSampleRate() const
{
    // A parsed header with rate 0 falls through, and the switch then returns 0 for AAC.
    if (hasConfig && config.sampleRate != 0)
        return config.sampleRate;
    if (hasMpegHeader)
        return mpeg.SampleRate();
    switch (format)
    {
    case Nellymoser16k:
    case Speex: return 16000;
    case Nellymoser8k:
    case Mp3At8k:
    case ALaw:
    case MuLaw: return 8000;
    default: return 0;
    }
}

uint32_t FlvAudioTag::TagSampleRate() const
{
    static const uint32_t kRates[4] = {5512, 11025, 22050, 44100};
    // Parse masks rateCode to two bits, which keeps the index within the table.
    return kRates[rateCode];
}

uint16_t FlvAudioTag::CodecChannels() const
{
    if (hasConfig && config.channels != 0)
        return config.channels;
    if (hasMpegHeader)
        return static_cast<uint16_t>(mpeg.Channels());
    // These formats count as mono whatever the stereo bit says; plain Nellymoser returns 0 and
    // leaves it to that bit.
    return format == Nellymoser16k || format == Nellymoser8k || format == Speex ? 1 : 0;
}

uint32_t FlvAudioTag::CodecBitrate(uint32_t sampleRate, uint16_t channels) const
{
    if (hasMpegHeader)
        return mpeg.Bitrate();
    // Nellymoser (Asao) codes 256 samples of one channel in 64 bytes: 2 bits
    // a sample, whatever the writer puts in onMetaData (ffmpeg writes its
    // default 128 kbit/s).
    if (format == Nellymoser16k || format == Nellymoser8k || format == Nellymoser)
        return static_cast<uint32_t>((uint64_t(sampleRate) * 2 + 500) / 1000);
    uint32_t bits = 0;
    if (format == PcmNative || format == PcmLittleEndian)
        bits = sixteenBits ? 16 : 8;
    else if (format == ALaw || format == MuLaw)
        bits = 8;
    // The product is taken in 64 bits and 500 rounds to the nearest: 44100 * 16 * 2 is 1411200,
    // giving 1411. Formats that set no bits come out as 0.
    return static_cast<uint32_t>((uint64_t(sampleRate) * bits * channels + 500) / 1000);
}

bool FlvAudioTag::FixedBitrate() const
{
    switch (format)
    {
    case PcmNative:
    case PcmLittleEndian:
    case ALaw:
    case MuLaw:
    case Nellymoser16k:
    case Nellymoser8k:
    case Nellymoser: return true;
    default: return false;
    }
}
