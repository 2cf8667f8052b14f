#include "formats/CAvi.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <wx/ffile.h>

#include "formats/AudioCodecTable.h"
#include "formats/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
// Sizes of the structures read from the headers, whatever size the file
// declares for them.
const size_t kMainHeaderSize = 56;    // AVIMAINHEADER without its chunk header
const size_t kStreamHeaderSize = 56;  // AVISTREAMHEADER without its chunk header

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool IsFourCC(const char* bytes, const char* code)
{
    return std::memcmp(bytes, code, 4) == 0;
}

// A value that must land in an unsigned 32-bit field: anything that is not a
// finite number in range (a division by zero, an infinite frame rate, an
// absurd header) counts as 0.
uint32_t ToField(double value)
{
    if (!std::isfinite(value) || value < 0.0 || value >= 4294967296.0)
        return 0;
    return static_cast<uint32_t>(value);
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
    return ToField(kbps + 0.5);
}

// nAvgBytesPerSec in kbit/s, to the nearest unit (bytes × 8 is a multiple of
// 8, so a remainder of exactly 500 cannot occur).
uint32_t AudioBitrate(uint32_t avgBytesPerSec)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(avgBytesPerSec) * 8 + 500) / 1000);
}
}

bool CAvi::ReadBytes(void* buffer, size_t count)
{
    std::memset(buffer, 0, count);
    return file->Read(buffer, count) > 0;
}

bool CAvi::ReadU32(uint32_t& value)
{
    unsigned char bytes[4];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    value = Le32(bytes);
    return true;
}

bool CAvi::ReadU16(uint16_t& value)
{
    unsigned char bytes[2];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool CAvi::SeekTo(uint64_t position, uint64_t fileLength)
{
    if (position > fileLength)
        return false;
    return file->Seek(static_cast<wxFileOffset>(position), wxFromStart);
}

bool CAvi::Skip(uint32_t count)
{
    return file->Seek(static_cast<wxFileOffset>(count), wxFromCurrent);
}

bool CAvi::Tell(uint64_t& position)
{
    const wxFileOffset at = file->Tell();
    if (at < 0)
        return false;
    position = static_cast<uint64_t>(at);
    return true;
}

bool CAvi::Open(const wxString& fileName)
{
    if (!file->Open(fileName, "rb"))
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
    // Positions are 64-bit: P + N cannot wrap, and every seek is checked
    // against the length, so each step of the walks moves forward by at
    // least the 8 bytes of a chunk header and ends within the file.
    const wxFileOffset length = file->Length();
    if (length < 0)
        return false;
    const uint64_t fileLength = static_cast<uint64_t>(length);

    // Main header, right after "avih" at offset 28.
    uint32_t size;
    uint64_t position;
    if (!ReadU32(size) || !Tell(position))
        return false;
    unsigned char mainHeader[kMainHeaderSize];
    if (!ReadBytes(mainHeader, sizeof mainHeader))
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
        char id[8];
        if (!SeekTo(position + size, fileLength) || !ReadBytes(id, 4) || !IsFourCC(id, "LIST") ||
            !ReadU32(size) || !Tell(position))
            return false;
        if (!ReadBytes(id, 8) || std::memcmp(id, "strlstrh", 8) != 0)
            return false;
        uint32_t headerSize;
        uint64_t headerStart;
        unsigned char header[kStreamHeaderSize];
        if (!ReadU32(headerSize) || !Tell(headerStart) || !ReadBytes(header, sizeof header))
            return false;
        const char* fccType = reinterpret_cast<const char*>(header + 0);
        const char* fccHandler = reinterpret_cast<const char*>(header + 4);
        const uint32_t seconds = StreamSeconds(Le32(header + 32), Le32(header + 20), Le32(header + 24));

        if (IsFourCC(fccType, "vids"))
        {
            info->SetDuration(seconds);
            // "strf" follows "strh" directly; biCompression is at offset 16
            // of its BITMAPINFOHEADER.
            char compression[4];
            if (!SeekTo(headerStart + headerSize, fileLength) || !ReadBytes(id, 4) || !IsFourCC(id, "strf") ||
                !Skip(20) || !ReadBytes(compression, 4))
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
            // WAVEFORMATEX: wFormatTag, nChannels, nSamplesPerSec,
            // nAvgBytesPerSec.
            uint16_t formatTag;
            uint16_t channels;
            uint32_t sampleRate;
            uint32_t avgBytesPerSec;
            if (!SeekTo(headerStart + headerSize, fileLength) || !ReadBytes(id, 4) || !IsFourCC(id, "strf") ||
                !Skip(4) || !ReadU16(formatTag))
                return false;
            const std::string codec = FormatAudioCodec(FindAudioCodec(formatTag), formatTag);
            if (!ReadU16(channels) || !ReadU32(sampleRate) || !ReadU32(avgBytesPerSec))
                return false;
            AudioTrack track;
            std::memset(&track, 0, sizeof track);
            std::strncpy(track.codec, codec.c_str(), sizeof track.codec - 1);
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
        if (!SeekTo(position + size, fileLength) || !ReadBytes(id, 4))
            return false;
        if (!IsFourCC(id, "LIST") && !IsFourCC(id, "JUNK") && !IsFourCC(id, "segm"))
            return false;
        if (!ReadU32(size) || !Tell(position))
            return false;
        // Some writers declare 1 for a JUNK chunk that holds one padded byte.
        if (size == 1)
            size = 2;
        if (!ReadBytes(id, 4))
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
