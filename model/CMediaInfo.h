#ifndef VIMETRA_MODEL_CMEDIAINFO_H
#define VIMETRA_MODEL_CMEDIAINFO_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioTrack.h"
#include "model/Integrity.h"
#include "model/StreamDetails.h"
#include "model/TagList.h"

// What an analyser found inside one file. The texts are ISO 8859-1 bytes;
// presenters convert them (see TextEncoding). A duration of 0 means that the
// file has no video, whatever the other video fields hold.
class CMediaInfo
{
public:
    CMediaInfo();
    ~CMediaInfo();
    CMediaInfo(const CMediaInfo&) = delete;
    CMediaInfo& operator=(const CMediaInfo&) = delete;

    void SetType(const char* type);
    const char* GetType() const { return type; }
    void SetDuration(uint32_t seconds) { duration = seconds; }
    uint32_t GetDuration() const { return duration; }
    void SetWidth(uint32_t w) { width = w; }
    uint32_t GetWidth() const { return width; }
    void SetHeight(uint32_t h) { height = h; }
    uint32_t GetHeight() const { return height; }
    void SetFrameRate(float fps) { frameRate = fps; }
    float GetFrameRate() const { return frameRate; }
    void SetVideoCodec(const char* codec);
    const char* GetVideoCodec() const { return videoCodec; }
    void SetVideoBitrate(uint32_t kbps) { videoBitrate = kbps; }
    uint32_t GetVideoBitrate() const { return videoBitrate; }
    uint64_t GetVideoBytes() const { return videoBytes; }
    uint32_t GetSubtitleCount() const { return subtitleCount; }

    // Appends a zeroed entry and returns its index. Ends the process with
    // status -1 when memory runs out.
    uint32_t AddAudioTrack();
    void SetAudioTrack(uint32_t index, const AudioTrack& track);
    // AddAudioTrack and SetAudioTrack in one: the index of the new entry.
    uint32_t AppendAudioTrack(const AudioTrack& track);
    void SetAudioTrackDuration(uint32_t index, uint32_t seconds);
    void SetAudioTrackBitrate(uint32_t index, uint32_t kbps);
    uint32_t GetAudioTrackCount() const { return audioTrackCount; }
    // Out-of-range indexes read as an empty text and zeros.
    const char* GetAudioCodec(uint32_t index) const;
    uint16_t GetAudioChannels(uint32_t index) const;
    uint32_t GetAudioBitrate(uint32_t index) const;
    uint32_t GetAudioSampleRate(uint32_t index) const;
    uint32_t GetAudioDuration(uint32_t index) const;

    // Beyond the fixed fields: the file's tags, what the container says of
    // the video stream and of each audio track (same index as the track),
    // and whether the file was whole. No report prints them yet.
    TagList& FileTags() { return fileTags; }
    const TagList& FileTags() const { return fileTags; }
    StreamDetails& VideoDetails() { return videoDetails; }
    const StreamDetails& VideoDetails() const { return videoDetails; }
    // Null for an index with no track.
    StreamDetails* AudioDetails(uint32_t index);
    const StreamDetails* AudioDetails(uint32_t index) const;
    Integrity& GetIntegrity() { return integrity; }
    const Integrity& GetIntegrity() const { return integrity; }

    // The duration text of every presenter, "1 h 2 min 5 s" for 3725
    // seconds: hours not wrapped, minutes and seconds 0 to 59. ASCII.
    static std::string DurationText(uint32_t seconds);

    // Updated in place by the Ogg analyser. 64-bit so that the byte count of
    // a video stream larger than 4 GiB stays right.
    uint64_t videoBytes;
    uint32_t subtitleCount;

private:
    char type[20];
    uint32_t duration;
    uint32_t width;
    uint32_t height;
    float frameRate;
    char videoCodec[72];
    uint32_t videoBitrate;
    uint32_t audioTrackCount;
    AudioTrack* audioTracks;
    TagList fileTags;
    StreamDetails videoDetails;
    std::vector<StreamDetails> audioDetails;  // one per audio track
    Integrity integrity;
};

#endif
