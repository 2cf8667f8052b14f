#include "formats/CAvi.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <wx/ffile.h>

#include "formats/AudioCodecTable.h"
#include "formats/ByteOrder.h"
#include "formats/RiffReader.h"
#include "formats/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
// Sizes of the structures read from the headers, whatever size the file
// declares for them.
const size_t kMainHeaderSize = 56;    // AVIMAINHEADER without its chunk header
const size_t kStreamHeaderSize = 56;  // AVISTREAMHEADER without its chunk header

using ByteOrder::Le32;

bool IsFourCC(const char* bytes, const char* code)
{
    return std::memcmp(bytes, code, 4) == 0;
}

// length × scale / rate seconds, to the nearest second, halves up. Exact in
// integers: the product of two 32-bit numbers fits 64 bits, and the
// remainder is below the 32-bit rate, so doubling it cannot overflow.
uint32_t StreamSeconds(uint32_t length, uint32_t scale, uint32_t rate)
{
    if (rate == 0)
        return 0;
    const uint64_t units = static_cast<uint64_t>(length) * scale;
    uint64_t seconds = units / rate;
    if (2 * (units % rate) >= rate)
        ++seconds;
    return seconds > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(seconds);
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
    value = Le32(bytes);
    return true;
}

bool ReadU16(RiffReader& reader, uint16_t& value)
{
    unsigned char bytes[2];
    if (reader.Read(bytes, sizeof bytes) == 0)
        return false;
    value = ByteOrder::Le16(bytes);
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

bool CAvi::Analyse(wxGauge*, wxButton*, wxApp*)
{
    // Positions are 64-bit: P + N cannot wrap, and a position past the end
    // of the file fails, so each step of the walks moves forward by at
    // least the 8 bytes of a chunk header and ends within the file.
    const wxFileOffset length = file->Length();
    if (length < 0)
        return false;
    RiffReader reader(*file, 28, static_cast<uint64_t>(length));

    // Main header, right after "avih".
    uint32_t size;
    if (!ReadU32(reader, size))
        return false;
    uint64_t position = reader.Tell();
    unsigned char mainHeader[kMainHeaderSize];
    if (reader.Read(mainHeader, sizeof mainHeader) == 0)
        return false;
    const uint32_t microSecPerFrame = Le32(mainHeader + 0);
    const uint32_t totalFrames = Le32(mainHeader + 16);
    const uint32_t streams = Le32(mainHeader + 24);
    info->SetFrameRate(FrameRate(microSecPerFrame));
    info->SetWidth(Le32(mainHeader + 32));
    info->SetHeight(Le32(mainHeader + 36));

    // One "LIST" "strl" per stream, each opening with its "strh".
    for (uint32_t stream = 0; stream < streams; ++stream)
    {
        if (!reader.Seek(position + size) || !ReadCode(reader, "LIST") || !ReadU32(reader, size))
            return false;
        position = reader.Tell();
        uint32_t headerSize;
        if (!ReadCode(reader, "strlstrh") || !ReadU32(reader, headerSize))
            return false;
        const uint64_t headerStart = reader.Tell();
        unsigned char header[kStreamHeaderSize];
        if (reader.Read(header, sizeof header) == 0)
            return false;
        const char* fccType = reinterpret_cast<const char*>(header + 0);
        const char* fccHandler = reinterpret_cast<const char*>(header + 4);
        const uint32_t seconds = StreamSeconds(Le32(header + 32), Le32(header + 20), Le32(header + 24));

        if (IsFourCC(fccType, "vids"))
        {
            info->SetDuration(seconds);
            // "strf" follows "strh" directly; biCompression is at offset 16
            // of its BITMAPINFOHEADER, after the 4-byte chunk size.
            char compression[4];
            if (!reader.Seek(headerStart + headerSize) || !ReadCode(reader, "strf") ||
                !reader.Seek(reader.Tell() + 20) || reader.Read(compression, 4) == 0)
                return false;
            // An unknown compression code (0 for plain bitmaps) falls back to
            // the stream's handler, which is then shown whether known or not.
            const char* shown = compression;
            const char* description = FindVideoCodec(compression);
            if (description == nullptr)
            {
                shown = fccHandler;
                description = FindVideoCodec(fccHandler);
            }
            info->SetVideoCodec(FormatVideoCodec(description, shown).c_str());
        }
        else if (IsFourCC(fccType, "auds"))
        {
            // The entry exists before its "strf" is checked: a failure below
            // leaves it zeroed in the record.
            const uint32_t index = info->AddAudioTrack();
            // WAVEFORMATEX after the 4-byte chunk size: wFormatTag,
            // nChannels, nSamplesPerSec, nAvgBytesPerSec.
            uint16_t formatTag;
            uint16_t channels;
            uint32_t sampleRate;
            uint32_t avgBytesPerSec;
            if (!reader.Seek(headerStart + headerSize) || !ReadCode(reader, "strf") ||
                !reader.Seek(reader.Tell() + 4) || !ReadU16(reader, formatTag))
                return false;
            const std::string codec = FormatAudioCodec(FindAudioCodec(formatTag), formatTag);
            if (!ReadU16(reader, channels) || !ReadU32(reader, sampleRate) || !ReadU32(reader, avgBytesPerSec))
                return false;
            AudioTrack track;
            std::memset(&track, 0, sizeof track);
            track.SetCodec(codec);
            track.channels = channels;
            track.sampleRate = sampleRate;
            track.bitrate = AudioBitrate(avgBytesPerSec);
            track.duration = seconds;
            info->SetAudioTrack(index, track);
        }
        // Text, MIDI and other streams are passed over.
    }

    // Walk to "movi" through whatever the header list and the file hold
    // before it, nesting not told apart.
    for (;;)
    {
        char id[4];
        if (!reader.Seek(position + size) || reader.Read(id, 4) == 0)
            return false;
        if (!IsFourCC(id, "LIST") && !IsFourCC(id, "JUNK") && !IsFourCC(id, "segm"))
            return false;
        if (!ReadU32(reader, size))
            return false;
        position = reader.Tell();
        // Some writers declare 1 for a JUNK chunk that holds one padded byte.
        if (size == 1)
            size = 2;
        if (reader.Read(id, 4) == 0)
            return false;
        if (IsFourCC(id, "movi"))
            break;
    }

    const uint32_t total = TotalBitrate(info->GetFrameRate(), size, totalFrames);
    uint64_t audio = 0;
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
        audio += info->GetAudioBitrate(i);
    // Audio declared above the total leaves nothing for the video.
    info->SetVideoBitrate(audio > total ? 0 : static_cast<uint32_t>(total - audio));
    info->SetType("AVI Video");
    return true;
}
