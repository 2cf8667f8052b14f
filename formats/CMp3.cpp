#include "formats/CMp3.h"

#include <cmath>
#include <cstring>
#include <string>

#include <wx/ffile.h>

#include "formats/ByteOrder.h"
#include "model/CMediaInfo.h"

namespace
{
// kbit/s by [MPEG-1 or not][layer index: 0 = I, 1 = II, 2 = III][bitrate
// index]. MPEG-1 from ISO/IEC 11172-3; MPEG-2 and 2.5 use the
// lower-sampling-frequency table of ISO/IEC 13818-3, shared by II and III.
// Index 0 is free format.
const int16_t BitrateTable[2][3][15] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    },
};

// Hz by [version bits][sampling frequency index]; version bits 1 are
// reserved and rejected by the header test.
const int32_t SampleRateTable[4][3] = {
    {11025, 12000, 8000},   // MPEG-2.5
    {-1, -1, -1},           // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

// The fields of a frame header that the analysis uses.
struct FrameHeader
{
    explicit FrameHeader(const unsigned char b[4])
        : version((b[1] >> 3) & 3), layer(3 - ((b[1] >> 1) & 3)), bitrateIndex(b[2] >> 4),
          frequencyIndex((b[2] >> 2) & 3), mono(((b[3] >> 6) & 3) == 3)
    {
    }
    bool IsMpeg1() const { return version == 3; }
    int version;
    int layer;  // 0, 1, 2 for Layers I, II, III
    int bitrateIndex;
    int frequencyIndex;
    bool mono;
};

using ByteOrder::Truncate32;

// Distance from the end of the 4-byte frame header to where a Xing header
// would start: the side information of Layer III.
int SideInfoLength(const FrameHeader& header)
{
    if (header.IsMpeg1())
        return header.mono ? 17 : 32;
    return header.mono ? 9 : 17;
}
}

bool CMp3::IsFrameHeader(const unsigned char b[4])
{
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
           (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3;
}

bool CMp3::ReadBytes(unsigned char* buffer, size_t count)
{
    const size_t got = file->Read(buffer, count);
    if (got == 0)
        return false;
    if (got < count)
        std::memset(buffer + got, 0, count - got);
    return true;
}

bool CMp3::SkipId3v2Tag(uint32_t& offset)
{
    unsigned char magic[3];
    if (!ReadBytes(magic, 3))
        return false;
    if (std::memcmp(magic, "ID3", 3) != 0)
    {
        file->Seek(-3, wxFromCurrent);
        return true;
    }
    // "ID3", version (2 bytes), flags (1 byte), then the tag size in four
    // bytes of 7 bits each, counting what follows the 10-byte header.
    if (!file->Seek(3, wxFromCurrent))
        return false;
    unsigned char s[4];
    if (!ReadBytes(s, 4))
        return false;
    offset += 10 + (uint32_t(s[0]) << 21) + (uint32_t(s[1]) << 14) + (uint32_t(s[2]) << 7) + s[3];
    return file->Seek(offset, wxFromStart);
}

bool CMp3::Open(const wxString& fileName)
{
    if (!OpenFile(fileName))
        return false;
    uint32_t start = 0;
    if (!SkipId3v2Tag(start))
        return false;

    // The candidates are the search start and the 4096 bytes behind it. One
    // read covers them all; a candidate at or past the end of the file ends
    // the search, as a 4-byte read there would give nothing.
    const size_t window = 4096 + 4;
    unsigned char buffer[window];
    if (!file->Seek(start, wxFromStart))
        return false;
    const size_t got = file->Read(buffer, window);
    if (got == 0)
        return false;
    std::memset(buffer + got, 0, window - got);
    for (size_t i = 0; i <= 4096 && i < got; ++i)
    {
        if (IsFrameHeader(buffer + i))
            return file->Seek(wxFileOffset(start) + wxFileOffset(i) + 4, wxFromStart);
    }
    return false;
}

bool CMp3::Analyse(wxGauge*, wxButton*, wxApp*)
{
    unsigned char bytes[4];
    if (!file->Seek(-4, wxFromCurrent) || !ReadBytes(bytes, 4) || !IsFrameHeader(bytes))
        return false;
    const FrameHeader header(bytes);

    // A Xing header stands where Layer III side information would.
    const wxFileOffset probePosition = file->Tell() + SideInfoLength(header);
    unsigned char probe[4];
    if (!file->Seek(probePosition, wxFromStart) || !ReadBytes(probe, 4))
        return false;

    const bool vbr = std::memcmp(probe, "Xing", 4) == 0;
    uint32_t frameCount = 0;
    uint32_t byteCount = 0;
    wxFileOffset dataStart = probePosition + 4;
    if (vbr)
    {
        // Big-endian flags, then each field only when its flag is set:
        // frames (0x01), bytes (0x02), 100-byte table of contents (0x04),
        // quality indicator (0x08).
        unsigned char field[4];
        if (!ReadBytes(field, 4))
            return false;
        const unsigned flags = field[3];
        if (flags & 0x01)
        {
            if (!ReadBytes(field, 4))
                return false;
            frameCount = ByteOrder::Be32(field);
        }
        if (flags & 0x02)
        {
            if (!ReadBytes(field, 4))
                return false;
            byteCount = ByteOrder::Be32(field);
        }
        if ((flags & 0x04) && !file->Seek(100, wxFromCurrent))
            return false;
        if ((flags & 0x08) && !ReadBytes(field, 4))
            return false;
        dataStart = file->Tell();
    }

    // An ID3v1 tag is the last 128 bytes of the file and starts with "TAG".
    if (!file->Seek(0, wxFromEnd))
        return false;
    const wxFileOffset length = file->Tell();
    unsigned char tag[4];
    if (length < 128 || !file->Seek(length - 128, wxFromStart) || !ReadBytes(tag, 4))
        return false;
    if (std::memcmp(tag, "TAG", 3) == 0)
        dataStart += 128;

    // A tag or a table of contents can reach past the end of a tiny file:
    // no audio data then, rather than a negative count.
    uint64_t audioBytes = length > dataStart ? uint64_t(length - dataStart) : 0;

    const int mpegRow = header.IsMpeg1() ? 0 : 1;
    const uint32_t firstBitrate = uint32_t(BitrateTable[mpegRow][header.layer][header.bitrateIndex]);
    const uint32_t sampleRate = uint32_t(SampleRateTable[header.version][header.frequencyIndex]);
    uint32_t bitrate = firstBitrate;
    if (vbr)
    {
        if (byteCount != 0)
            audioBytes = byteCount;
        const double k = header.IsMpeg1() ? 1.0 / 144000.0 : 1.0 / 72000.0;
        const double x = sampleRate * k;
        // Free format (bitrate index 0) gives no estimate: frames stay 0.
        if (frameCount == 0 && firstBitrate != 0)
            frameCount = Truncate32(x * double(audioBytes) / firstBitrate);
        bitrate = frameCount != 0 ? Truncate32(x * double(audioBytes) * (1.0 / frameCount)) : 0;
    }

    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    const std::string codec = std::string("MPEG") + (header.IsMpeg1() ? "1" : "2") + " Layer " +
                              std::to_string(header.layer + 1) + (vbr ? " (VBR)" : "");
    track.SetCodec(codec);
    track.channels = header.mono ? 1 : 2;
    track.sampleRate = sampleRate;
    track.bitrate = bitrate;
    // Whole seconds, truncated; a bitrate of 0 (free format) gives 0.
    track.duration = bitrate != 0 ? uint32_t((audioBytes * 8) / (uint64_t(bitrate) * 1000)) : 0;

    info->SetAudioTrack(info->AddAudioTrack(), track);
    info->SetDuration(0);
    info->SetType("MPEG Audio");
    return true;
}
