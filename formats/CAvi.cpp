#include "formats/CAvi.h"

#include <cstring>
#include <limits>
#include <string>

#include <wx/ffile.h>

#include "formats/AudioCodecTable.h"
#include "formats/AviMainHeader.h"
#include "formats/AviStreamHeader.h"
#include "formats/BitmapInfoHeader.h"
#include "formats/ByteOrder.h"
#include "formats/RiffReader.h"
#include "formats/VideoCodecTable.h"
#include "formats/WaveFormatEx.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
bool IsFourCC(const char* bytes, const char* code)
{
    return std::memcmp(bytes, code, 4) == 0;
}

// Frames per second from the frame period in microseconds; a period of 0
// gives an infinite rate.
float FrameRate(uint32_t microSecPerFrame)
{
    if (microSecPerFrame == 0)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(1000000.0 / microSecPerFrame);
}

// kbit/s of the whole file: the stored frame rate times the bytes of the
// "movi" list (its 4-byte type included), over the frame count.
uint32_t TotalBitrate(float frameRate, uint32_t moviSize, uint32_t totalFrames)
{
    const double kbps = static_cast<double>(frameRate) * moviSize * 8.0 / (static_cast<double>(totalFrames) * 1000.0);
    return ByteOrder::Truncate32(kbps + 0.5);
}

bool ReadU32(RiffReader& reader, uint32_t& value)
{
    unsigned char bytes[4];
    if (reader.Read(bytes, sizeof bytes) == 0)
        return false;
    value = ByteOrder::Le32(bytes);
    return true;
}

// Reads a four-character code and compares it with the expected one.
bool ReadCode(RiffReader& reader, const char* expected)
{
    char code[8];
    const size_t count = std::strlen(expected);
    return reader.Read(code, count) != 0 && std::memcmp(code, expected, count) == 0;
}

// nAvgBytesPerSec in kbit/s, to the nearest unit (bytes × 8 is a multiple of
// 8, so a remainder of exactly 500 cannot occur).
uint32_t AudioBitrate(uint32_t avgBytesPerSec)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(avgBytesPerSec) * 8 + 500) / 1000);
}

// The fields of a "strf" chunk that the analysis needs are its first bytes,
// up to biCompression at offset 16 of a BITMAPINFOHEADER and
// nAvgBytesPerSec at offset 8 of a WAVEFORMATEX. A structure cut short
// reads as zeros past the end of the file, as long as the file reaches
// into that last field.
const size_t kLastVideoField = 16;
const size_t kLastAudioField = 8;
}

bool CAvi::Open(const wxString& fileName)
{
    if (!OpenFile(fileName))
        return false;
    // "RIFF" size "AVI " "LIST" size "hdrl" "avih"
    char start[28];
    if (file->Read(start, sizeof start) != sizeof start)
        return false;
    return IsFourCC(start, "RIFF") && std::memcmp(start + 8, "AVI LIST", 8) == 0 &&
           std::memcmp(start + 20, "hdrlavih", 8) == 0;
}

bool CAvi::ReadMainHeader(RiffReader& reader, AviMainHeader& header, Chunk& chunk)
{
    if (!ReadU32(reader, chunk.size))
        return false;
    chunk.start = reader.Tell();
    unsigned char bytes[AviMainHeader::kSize];
    const size_t got = reader.Read(bytes, sizeof bytes);
    if (got == 0)
        return false;
    header.Parse(bytes, got);
    info->SetFrameRate(FrameRate(header.microSecPerFrame));
    info->SetWidth(header.width);
    info->SetHeight(header.height);
    return true;
}

bool CAvi::ReadStreamList(RiffReader& reader, Chunk& chunk)
{
    if (!reader.Seek(chunk.start + chunk.size) || !ReadCode(reader, "LIST") || !ReadU32(reader, chunk.size))
        return false;
    chunk.start = reader.Tell();
    uint32_t headerSize;
    if (!ReadCode(reader, "strlstrh") || !ReadU32(reader, headerSize))
        return false;
    const uint64_t headerStart = reader.Tell();
    unsigned char bytes[AviStreamHeader::kSize];
    const size_t got = reader.Read(bytes, sizeof bytes);
    if (got == 0)
        return false;
    AviStreamHeader header;
    header.Parse(bytes, got);

    // "strf" follows "strh" directly, its data after a 4-byte chunk size.
    if (header.IsVideo())
    {
        info->SetDuration(header.Seconds());
        unsigned char format[BitmapInfoHeader::kSize];
        if (!reader.Seek(headerStart + headerSize) || !ReadCode(reader, "strf") || !reader.Seek(reader.Tell() + 4))
            return false;
        const size_t formatBytes = reader.Read(format, sizeof format);
        if (formatBytes <= kLastVideoField)
            return false;
        BitmapInfoHeader bitmap;
        bitmap.Parse(format, formatBytes);
        // An unknown compression code (0 for plain bitmaps) falls back to
        // the stream's handler, which is then shown whether known or not.
        const char* shown = bitmap.compression;
        const char* description = FindVideoCodec(bitmap.compression);
        if (description == nullptr)
        {
            shown = header.handler;
            description = FindVideoCodec(header.handler);
        }
        info->SetVideoCodec(FormatVideoCodec(description, shown).c_str());
    }
    else if (header.IsAudio())
    {
        // The entry exists before its "strf" is checked: a failure below
        // leaves it zeroed in the record.
        const uint32_t index = info->AddAudioTrack();
        unsigned char format[WaveFormatEx::kSize];
        if (!reader.Seek(headerStart + headerSize) || !ReadCode(reader, "strf") || !reader.Seek(reader.Tell() + 4))
            return false;
        const size_t formatBytes = reader.Read(format, sizeof format);
        if (formatBytes <= kLastAudioField)
            return false;
        WaveFormatEx wave;
        wave.Parse(format, formatBytes);
        AudioTrack track;
        std::memset(&track, 0, sizeof track);
        track.SetCodec(FormatAudioCodec(FindAudioCodec(wave.formatTag), wave.formatTag));
        track.channels = wave.channels;
        track.sampleRate = wave.samplesPerSec;
        track.bitrate = AudioBitrate(wave.avgBytesPerSec);
        track.duration = header.Seconds();
        info->SetAudioTrack(index, track);
    }
    // Text, MIDI and other streams are passed over.
    return true;
}

bool CAvi::WalkToMovi(RiffReader& reader, Chunk& chunk)
{
    // Through whatever the header list and the file hold before "movi",
    // nesting not told apart.
    for (;;)
    {
        char id[4];
        if (!reader.Seek(chunk.start + chunk.size) || reader.Read(id, 4) == 0)
            return false;
        if (!IsFourCC(id, "LIST") && !IsFourCC(id, "JUNK") && !IsFourCC(id, "segm"))
            return false;
        if (!ReadU32(reader, chunk.size))
            return false;
        chunk.start = reader.Tell();
        // Some writers declare 1 for a JUNK chunk that holds one padded byte.
        if (chunk.size == 1)
            chunk.size = 2;
        if (reader.Read(id, 4) == 0)
            return false;
        if (IsFourCC(id, "movi"))
            return true;
    }
}

void CAvi::SetBitrates(const AviMainHeader& header, uint32_t moviSize)
{
    const uint32_t total = TotalBitrate(info->GetFrameRate(), moviSize, header.totalFrames);
    uint64_t audio = 0;
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
        audio += info->GetAudioBitrate(i);
    // Audio declared above the total leaves nothing for the video.
    info->SetVideoBitrate(audio > total ? 0 : static_cast<uint32_t>(total - audio));
}

bool CAvi::Analyse(wxGauge*, wxButton*, wxApp*)
{
    // Positions are 64-bit: start + size cannot wrap, and a position past
    // the end of the file fails, so each step of the walks moves forward by
    // at least the 8 bytes of a chunk header and ends within the file.
    const wxFileOffset length = file->Length();
    if (length < 0)
        return false;
    RiffReader reader(*file, 28, static_cast<uint64_t>(length));

    AviMainHeader header;
    Chunk chunk;
    if (!ReadMainHeader(reader, header, chunk))
        return false;
    for (uint32_t stream = 0; stream < header.streams; ++stream)
    {
        if (!ReadStreamList(reader, chunk))
            return false;
    }
    if (!WalkToMovi(reader, chunk))
        return false;
    SetBitrates(header, chunk.size);
    info->SetType("AVI Video");
    return true;
}
