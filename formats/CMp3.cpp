#include "formats/CMp3.h"

#include <cmath>
#include <cstring>
#include <string>

#include <wx/ffile.h>

#include "formats/ByteOrder.h"
#include "formats/MpegFrameHeader.h"
#include "formats/MpegVbrTag.h"
#include "model/CMediaInfo.h"

bool CMp3::IsFrameHeader(const unsigned char b[4])
{
    return MpegFrameHeader::IsValid(b);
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
        return file->Seek(-3, wxFromCurrent);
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

bool CMp3::CheckId3v1Tag(int64_t length, bool& tagged)
{
    unsigned char tag[4];
    if (length < 128 || !file->Seek(length - 128, wxFromStart) || !ReadBytes(tag, 4))
        return false;
    tagged = std::memcmp(tag, "TAG", 3) == 0;
    return true;
}

void CMp3::FillTrack(const MpegFrameHeader& header, const MpegVbrTag& tag, uint64_t audioBytes)
{
    const uint32_t firstBitrate = header.Bitrate();
    const uint32_t sampleRate = header.SampleRate();
    uint32_t bitrate = firstBitrate;
    if (tag.found)
    {
        if (tag.bytes != 0)
            audioBytes = tag.bytes;
        const double k = header.IsMpeg1() ? 1.0 / 144000.0 : 1.0 / 72000.0;
        const double x = sampleRate * k;
        uint32_t frameCount = tag.frames;
        // Free format (bitrate index 0) gives no estimate: frames stay 0.
        if (frameCount == 0 && firstBitrate != 0)
            frameCount = ByteOrder::Truncate32(x * double(audioBytes) / firstBitrate);
        bitrate = frameCount != 0 ? ByteOrder::Truncate32(x * double(audioBytes) * (1.0 / frameCount)) : 0;
    }

    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    const std::string codec = std::string("MPEG") + (header.IsMpeg1() ? "1" : "2") + " Layer " +
                              std::to_string(header.layer + 1) + (tag.found ? " (VBR)" : "");
    track.SetCodec(codec);
    track.channels = header.Channels();
    track.sampleRate = sampleRate;
    track.bitrate = bitrate;
    // Whole seconds, truncated; a bitrate of 0 (free format) gives 0.
    track.duration = bitrate != 0 ? uint32_t((audioBytes * 8) / (uint64_t(bitrate) * 1000)) : 0;
    info->SetAudioTrack(info->AddAudioTrack(), track);
}

bool CMp3::Analyse(wxGauge*, wxButton*, wxApp*)
{
    unsigned char bytes[4];
    MpegFrameHeader header;
    if (!file->Seek(-4, wxFromCurrent) || !ReadBytes(bytes, 4) || !header.Parse(bytes))
        return false;

    // A Xing header stands where Layer III side information would.
    const wxFileOffset probePosition = file->Tell() + header.SideInfoLength();
    unsigned char probe[MpegVbrTag::kMaxSize];
    if (!file->Seek(probePosition, wxFromStart))
        return false;
    const size_t got = file->Read(probe, sizeof probe);
    if (got == 0)
        return false;
    MpegVbrTag tag;
    if (!tag.Parse(probe, got) && tag.found)
        return false;
    // The audio data's start: behind the probe, or behind the tag's last
    // field.
    wxFileOffset dataStart = probePosition + wxFileOffset(tag.found ? tag.length : 4);

    if (!file->Seek(0, wxFromEnd))
        return false;
    const wxFileOffset length = file->Tell();
    bool tagged = false;
    if (!CheckId3v1Tag(length, tagged))
        return false;
    if (tagged)
        dataStart += 128;

    // A tag or a table of contents can reach past the end of a tiny file:
    // no audio data then, rather than a negative count.
    FillTrack(header, tag, length > dataStart ? uint64_t(length - dataStart) : 0);
    info->SetDuration(0);
    info->SetType("MPEG Audio");
    return true;
}
