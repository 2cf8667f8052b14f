#include "formats/COgm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <vorbis/codec.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/gauge.h>

#include "formats/AudioCodecTable.h"
#include "formats/ByteOrder.h"
#include "formats/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
const long kBlockSize = 32768;        // bytes handed to the sync layer per read
const int64_t kGaugeMax = 32760;      // largest gauge range
const uint16_t kVorbisTag = 0x674F;

// OGM stream header: the packet type byte, then a 56-byte structure. Offsets
// from the first byte of the packet, little-endian.
const long kOgmHeaderSize = 57;
const int kOgmStreamType = 1;    // 8 bytes, ASCII padded with zeros
const int kOgmSubtype = 9;       // 4 bytes: FourCC, or the audio tag as hex text
const int kOgmTimeUnit = 17;     // signed 64-bit, units of 100 ns
const int kOgmSamplesPerUnit = 25;  // signed 64-bit
const int kOgmWidth = 45;        // video: 32-bit; audio: 16-bit channel count
const int kOgmHeight = 49;       // video: 32-bit; audio: signed 32-bit bytes/s

using ByteOrder::Le16;
using ByteOrder::Le32;
using ByteOrder::Low32;

int64_t Le64(const unsigned char* p)
{
    return static_cast<int64_t>(ByteOrder::Le64(p));
}

// Seconds from a page's granule position at the given rate, to the nearest
// second: the position as a 32-bit float, divided by the rate in 32-bit
// float, plus 0.5 truncated. A page without a known position (granule
// position -1, or any negative value) gives 0, so it never raises a duration.
uint32_t GranuleSeconds(const ogg_page* page, float rate)
{
    const int64_t granule = ogg_page_granulepos(page);
    if (granule < 0 || rate == 0.0f)
        return 0;
    uint64_t position = static_cast<uint64_t>(granule);
    if (ogg_page_packets(page) == 0)
        ++position;
    const float seconds = static_cast<float>(position) / rate;
    return Low32(static_cast<long double>(static_cast<double>(seconds) + 0.5));
}

// The 4 subtype bytes as a text that ends at the fourth byte or at an earlier
// zero byte.
void SubtypeText(const unsigned char* header, char text[5])
{
    std::memcpy(text, header + kOgmSubtype, 4);
    text[4] = '\0';
}

// samples per unit × 10^7 / time unit: units of 100 ns per second.
long double UnitsPerSecond(const unsigned char* header)
{
    const long double timeUnit = static_cast<long double>(Le64(header + kOgmTimeUnit));
    const long double samplesPerUnit = static_cast<long double>(Le64(header + kOgmSamplesPerUnit));
    return samplesPerUnit * 10000000.0L / timeUnit;
}
}

// The window's events run whenever this much time has passed since they
// last ran, whatever the page size and the storage speed: the window answers
// within twice this time.
std::chrono::milliseconds COgm::eventInterval(50);

void COgm::SetEventInterval(std::chrono::milliseconds interval)
{
    eventInterval = interval;
}

COgm::COgm(CMediaInfo* record)
    : CFormat(record), progressShift(0), startLength(0), readSoFar(0), videoRegistered(false), videoSerial(0),
      cancelled(false)
{
}

COgm::~COgm() = default;

bool COgm::Open(const wxString& fileName)
{
    if (!OpenFile(fileName))
        return false;
    char signature[4];
    if (file->Read(signature, sizeof signature) != sizeof signature)
        return false;
    if (std::memcmp(signature, "OggS", 4) != 0)
        return false;
    // A file that keeps growing while it is read must not make the scan
    // endless: nothing past the length it had here is read.
    startLength = std::max<wxFileOffset>(file->Length(), 0);
    return file->Seek(0, wxFromStart);
}

bool COgm::Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app)
{
    if (gauge != nullptr)
    {
        if (cancel != nullptr)
            cancel->Enable(true);
        StartProgress(gauge);
    }

    info->SetDuration(0);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    long result;
    bool failed = false;
    for (;;)
    {
        result = ReadPage(&sync, &page);
        if (result < 1 || cancelled)
            break;
        if (gauge != nullptr)
            StepProgress(gauge, app);
        const bool handled = ogg_page_bos(&page) ? HandleFirstPage(&page) : HandleFurtherPage(&page);
        if (!handled)
        {
            failed = true;
            break;
        }
    }
    ogg_sync_clear(&sync);

    // kbit/s = bytes × 8 / (seconds × 1000), in extended precision.
    const uint32_t duration = info->GetDuration();
    uint32_t bitrate = 0;
    if (duration != 0)
        bitrate = Low32(static_cast<long double>(info->videoBytes) * 8.0L /
                            (static_cast<long double>(duration) * 1000.0L) +
                        0.5L);
    info->SetVideoBitrate(bitrate);
    // Decided by the video duration: a video stream without a frame rate
    // leaves an audio file.
    info->SetType(duration != 0 ? "OGG Movie" : "OGG Audio");

    if (gauge != nullptr)
    {
        gauge->SetValue(0);
        if (cancel != nullptr)
            cancel->Enable(false);
    }
    return !failed && result != -2;
}

long COgm::ReadPage(ogg_sync_state* sync, ogg_page* page)
{
    for (;;)
    {
        const long length = ogg_sync_pageseek(sync, page);
        if (length > 0)
            return length;
        if (length < 0)
            continue;  // bytes skipped: damaged data or a bad checksum
        const wxFileOffset left = static_cast<wxFileOffset>(startLength) - readSoFar;
        if (left <= 0)
            return 0;
        const long wanted = static_cast<long>(std::min<wxFileOffset>(left, kBlockSize));
        char* buffer = ogg_sync_buffer(sync, wanted);
        if (buffer == nullptr)
            return -2;
        const size_t count = file->Read(buffer, static_cast<size_t>(wanted));
        if (count == 0)
            return 0;
        readSoFar += static_cast<wxFileOffset>(count);
        ogg_sync_wrote(sync, static_cast<long>(count));
    }
}

bool COgm::HandleFirstPage(ogg_page* page)
{
    ogg_stream_state stream;
    if (ogg_stream_init(&stream, ogg_page_serialno(page)) != 0)
        return false;
    if (ogg_stream_pagein(&stream, page) != 0)
    {
        ogg_stream_clear(&stream);
        return false;
    }

    bool ok = true;
    ogg_packet packet;
    if (ogg_stream_packetout(&stream, &packet) == 1)
    {
        const unsigned char* bytes = packet.packet;
        if (packet.bytes > 6 && std::memcmp(bytes + 1, "vorbis", 6) == 0)
        {
            ok = AddVorbisTrack(&packet, page);
        }
        else if ((bytes[0] & 7) == 1 && packet.bytes >= kOgmHeaderSize)
        {
            if (std::memcmp(bytes + kOgmStreamType, "audio", 5) == 0)
                AddOgmAudioTrack(bytes, page);
            else if (std::memcmp(bytes + kOgmStreamType, "video", 5) == 0)
            {
                if (!videoRegistered)
                    RegisterVideo(bytes, page);
            }
            else if (std::memcmp(bytes + kOgmStreamType, "text", 4) == 0)
                ++info->subtitleCount;
        }
    }
    // Nothing reads the stream state again: audio pages are only looked at
    // for their granule position, video packets are counted from the page
    // headers.
    ogg_stream_clear(&stream);
    return ok;
}

bool COgm::AddVorbisTrack(ogg_packet* packet, ogg_page* page)
{
    vorbis_info vorbisInfo;
    vorbis_comment comment;
    vorbis_info_init(&vorbisInfo);
    vorbis_comment_init(&comment);
    const int result = vorbis_synthesis_headerin(&vorbisInfo, &comment, packet);
    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    if (result >= 0)
    {
        const char* name = FindAudioCodec(kVorbisTag);
        track.SetCodec(name != nullptr ? name : "Inconnu");
        track.channels = static_cast<uint16_t>(vorbisInfo.channels);
        track.sampleRate = static_cast<uint32_t>(vorbisInfo.rate);
        track.bitrate = Low32(static_cast<double>(vorbisInfo.bitrate_nominal) * 0.001 + 0.5);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&vorbisInfo);
    if (result < 0)
        return false;

    const uint32_t index = AddAudioSlot(static_cast<uint32_t>(ogg_page_serialno(page)));
    info->SetAudioTrack(index, track);
    UpdateAudioDuration(index, page);
    return true;
}

void COgm::AddOgmAudioTrack(const unsigned char* header, ogg_page* page)
{
    const uint32_t index = AddAudioSlot(static_cast<uint32_t>(ogg_page_serialno(page)));

    // The format tag is written as hexadecimal text ("2000" for AC3). Text
    // that holds no hexadecimal number gives tag 0.
    char subtype[5];
    SubtypeText(header, subtype);
    unsigned int tag = 0;
    if (std::sscanf(subtype, "%x", &tag) != 1)
        tag = 0;

    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    track.SetCodec(FormatAudioCodec(FindAudioCodec(static_cast<uint16_t>(tag)), tag));
    track.channels = Le16(header + kOgmWidth);
    // Without a time unit there is no rate: 0, and the duration stays 0.
    if (Le64(header + kOgmTimeUnit) != 0)
        track.sampleRate = Low32(UnitsPerSecond(header) + 0.5L);
    const int32_t bytesPerSecond = static_cast<int32_t>(Le32(header + kOgmHeight));
    track.bitrate = Low32(static_cast<double>(bytesPerSecond) * 0.008 + 0.5);
    info->SetAudioTrack(index, track);
    UpdateAudioDuration(index, page);
}

void COgm::RegisterVideo(const unsigned char* header, ogg_page* page)
{
    videoRegistered = true;
    videoSerial = static_cast<uint32_t>(ogg_page_serialno(page));

    char fourcc[5];
    SubtypeText(header, fourcc);
    info->SetVideoCodec(FormatVideoCodec(FindVideoCodec(fourcc), fourcc).c_str());
    info->SetWidth(Le32(header + kOgmWidth));
    info->SetHeight(Le32(header + kOgmHeight));
    if (Le64(header + kOgmTimeUnit) != 0)
        info->SetFrameRate(static_cast<float>(UnitsPerSecond(header)));
    UpdateVideoDuration(page);
    // The header packet and every further packet that ends on this page.
    // libogg has accepted this page, so the counter does too.
    videoPackets.Feed(page, info->videoBytes);
}

bool COgm::HandleFurtherPage(ogg_page* page)
{
    const uint32_t serial = static_cast<uint32_t>(ogg_page_serialno(page));
    if (videoRegistered && serial == videoSerial)
    {
        UpdateVideoDuration(page);
        return videoPackets.Feed(page, info->videoBytes);
    }
    const auto found = audioSerials.find(serial);
    if (found != audioSerials.end())
        UpdateAudioDuration(found->second, page);
    return true;
}

uint32_t COgm::AddAudioSlot(uint32_t serial)
{
    const uint32_t index = info->AddAudioTrack();
    // A serial met again keeps pointing at its first track.
    audioSerials.emplace(serial, index);
    return index;
}

void COgm::UpdateVideoDuration(const ogg_page* page)
{
    const uint32_t seconds = GranuleSeconds(page, info->GetFrameRate());
    if (seconds > info->GetDuration())
        info->SetDuration(seconds);
}

void COgm::UpdateAudioDuration(uint32_t track, const ogg_page* page)
{
    const uint32_t seconds = GranuleSeconds(page, static_cast<float>(info->GetAudioSampleRate(track)));
    if (seconds > info->GetAudioDuration(track))
        info->SetAudioTrackDuration(track, seconds);
}

void COgm::StartProgress(wxGauge* gauge)
{
    // Positions are 64-bit so that files past 2 and 4 GiB still move the
    // gauge forward; the shift brings the length under the gauge's limit.
    const wxFileOffset length = static_cast<wxFileOffset>(startLength);
    progressShift = 0;
    while ((length >> progressShift) > kGaugeMax)
        ++progressShift;
    gauge->SetRange(static_cast<int>(length >> progressShift));
    gauge->SetValue(0);
    lastYield = std::chrono::steady_clock::now();
}

void COgm::StepProgress(wxGauge* gauge, wxApp* app)
{
    // The reader never goes past the length the file had at the start, so
    // the gauge never goes past its range.
    const int value = static_cast<int>(std::min<wxFileOffset>(readSoFar >> progressShift, kGaugeMax));
    gauge->SetValue(value);
    // steady_clock is read through the vDSO: a few nanoseconds a page.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield >= eventInterval)
    {
        if (app != nullptr)
            app->Yield(false);
        // Measured after the events ran, so that a slow handler does not
        // make the next call come at once.
        lastYield = std::chrono::steady_clock::now();
    }
}
