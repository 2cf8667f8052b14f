#include "formats/matroska/MatroskaTrack.h"

#include <cstring>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/VideoCodecTable.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/matroska/MatroskaCodecTable.h"
#include "formats/riff/BitmapInfoHeader.h"
#include "formats/riff/WaveFormatEx.h"

namespace
{
using Rounding::Kbps;

// A CodecID as shown: printable ASCII only, at most 64 characters.
std::string ShownCodecId(const std::string& codecId)
{
    std::string shown = codecId.substr(0, 64);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

// The nominal bitrate of a Vorbis identification header, the first of the
// three Xiph-laced headers of the CodecPrivate; 0 when it does not say.
uint32_t VorbisNominalBitrate(const unsigned char* data, size_t size)
{
    // Byte 0: packets − 1; then the laced sizes of the first two packets.
    size_t i = 1;
    for (int packet = 0; packet < 2; ++packet)
    {
        while (i < size && data[i] == 255)
            ++i;
        ++i;
    }
    // 0x01 "vorbis", version (4), channels (1), rate (4), maximum (4),
    // nominal (4), all little-endian.
    if (size < 2 || data[0] != 2 || i + 24 > size || data[i] != 1 || std::memcmp(data + i + 1, "vorbis", 6) != 0)
        return 0;
    const int32_t nominal = static_cast<int32_t>(ByteOrder::Le32(data + i + 20));
    return nominal > 0 ? Kbps(nominal) : 0;
}
}

std::string MatroskaTrack::VideoCodecText() const
{
    if (codecId == "V_MS/VFW/FOURCC")
    {
        // A BITMAPINFOHEADER: its compression code is shown as in AVI.
        BitmapInfoHeader header;
        if (header.Parse(codecPrivate, privateSize))
            return FormatVideoCodec(FindVideoCodec(header.compression), header.compression);
    }
    const char* key = MatroskaVideoKey(codecId);
    char code[4] = {};
    if (key != nullptr)
        std::memcpy(code, key, std::strlen(key) < 4 ? std::strlen(key) : 4);
    return FormatVideoCodec(key != nullptr ? FindVideoCodec(code) : nullptr, ShownCodecId(codecId));
}

std::string MatroskaTrack::AudioCodecText(uint32_t& headerBitrate) const
{
    headerBitrate = 0;
    if (codecId == "A_MS/ACM")
    {
        WaveFormatEx format;
        if (format.Parse(codecPrivate, privateSize))
        {
            headerBitrate = Kbps(format.avgBytesPerSec * 8.0);
            return FormatAudioCodec(FindAudioCodec(format.CodecTag()), format.CodecTag());
        }
    }
    if (codecId == "A_VORBIS")
        headerBitrate = VorbisNominalBitrate(codecPrivate, privateSize);
    // PCM: rate × channels × bits per sample.
    if (codecId.compare(0, 6, "A_PCM/") == 0 && bitDepth <= 64 && channels <= 0xFFFF)
        headerBitrate = Kbps(samplingFrequency * static_cast<double>(channels * bitDepth));
    const MatroskaAudioCodec* codec = MatroskaAudio(codecId);
    if (codec == nullptr)
        return "Inconnu (" + ShownCodecId(codecId) + ")";
    if (codec->tag == 0)
        return codec->name;
    return FormatAudioCodec(codec->name != nullptr ? codec->name : FindAudioCodec(codec->tag), codec->tag);
}

bool MatroskaTrack::IsSubtitle() const
{
    return type == kSubtitle || codecId.compare(0, 2, "S_") == 0;
}

std::string MatroskaTrack::Language() const
{
    const std::string& shown = languageBcp47.empty() ? language : languageBcp47;
    return shown == "und" ? std::string() : shown;
}
