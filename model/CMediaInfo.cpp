/*
 * Fills and reads the record of an analysed file. Each audio track has an entry in a realloc-grown
 * array and another in audioDetails; AddAudioTrack extends both together, so one index serves
 * both. An index past the end is ignored by the setters and gives an empty text, 0 or a null
 * pointer from the getters.
 */
#include "model/CMediaInfo.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Copies text into a fixed field, cut to the field's capacity.
template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
    if (text == nullptr)
        text = "";
    // strncpy fills the rest of the field with NULs, but adds none when the text takes all N - 1
    // bytes, hence the next line.
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}
}

// The null audioTracks makes the first realloc act as malloc.
CMediaInfo::CMediaInfo()
    : videoBytes(0), subtitleCount(0), type{}, duration(0), width(0), height(0), frameRate(0.0f),
      videoCodec{}, videoBitrate(0), audioTrackCount(0), audioTracks(nullptr)
{
}

CMediaInfo::~CMediaInfo()
{
    std::free(audioTracks);
    audioTracks = nullptr;
}

void CMediaInfo::SetType(const char* text)
{
    CopyText(type, text);
}

void CMediaInfo::SetVideoCodec(const char* text)
{
    CopyText(videoCodec, text);
}

uint32_t CMediaInfo::AddAudioTrack()
{
    // One entry at a time, no reserve: files hold a handful of tracks.
    void* grown = std::realloc(audioTracks, (size_t(audioTrackCount) + 1) * sizeof(AudioTrack));
    // Ends the process at once, with no destructors or exit handlers run.
    if (grown == nullptr)
        std::_Exit(-1);
    audioTracks = static_cast<AudioTrack*>(grown);
    // realloc leaves the added bytes undefined.
    std::memset(&audioTracks[audioTrackCount], 0, sizeof(AudioTrack));
    audioDetails.emplace_back();
    return audioTrackCount++;
}

StreamDetails* CMediaInfo::AudioDetails(uint32_t index)
{
    return index < audioDetails.size() ? &audioDetails[index] : nullptr;
}

const StreamDetails* CMediaInfo::AudioDetails(uint32_t index) const
{
    return index < audioDetails.size() ? &audioDetails[index] : nullptr;
}

void CMediaInfo::SetAudioTrack(uint32_t index, const AudioTrack& track)
{
    if (index >= audioTrackCount)
        return;
    audioTracks[index] = track;
    // The struct copy takes codec as it is, so the end is forced here for readers that treat it as
    // a C string.
    audioTracks[index].codec[sizeof(track.codec) - 1] = '\0';
}

uint32_t CMediaInfo::AppendAudioTrack(const AudioTrack& track)
{
    const uint32_t index = AddAudioTrack();
    SetAudioTrack(index, track);
    return index;
}

void CMediaInfo::SetAudioTrackDuration(uint32_t index, uint32_t seconds)
{
    if (index < audioTrackCount)
        audioTracks[index].duration = seconds;
}

void CMediaInfo::SetAudioTrackBitrate(uint32_t index, uint32_t kbps)
{
    if (index < audioTrackCount)
        audioTracks[index].bitrate = kbps;
}

const char* CMediaInfo::GetAudioCodec(uint32_t index) const
{
    // The pointer leads into the array and is good only until the next AddAudioTrack, which may
    // move it.
    return index < audioTrackCount ? audioTracks[index].codec : "";
}

uint16_t CMediaInfo::GetAudioChannels(uint32_t index) const
{
    return index < audioTrackCount ? audioTracks[index].channels : 0;
}

uint32_t CMediaInfo::GetAudioBitrate(uint32_t index) const
{
    return index < audioTrackCount ? audioTracks[index].bitrate : 0;
}

uint32_t CMediaInfo::GetAudioSampleRate(uint32_t index) const
{
    return index < audioTrackCount ? audioTracks[index].sampleRate : 0;
}

uint32_t CMediaInfo::GetAudioDuration(uint32_t index) const
{
    return index < audioTrackCount ? audioTracks[index].duration : 0;
}

std::string CMediaInfo::DurationText(uint32_t seconds)
{
    // Hours are not wrapped into days: 3725 gives "1 h 2 min 5 s", 90000 gives "25 h 0 min 0 s".
    return std::to_string(seconds / 3600) + " h " + std::to_string((seconds / 60) % 60) + " min " +
           std::to_string(seconds % 60) + " s";
}
