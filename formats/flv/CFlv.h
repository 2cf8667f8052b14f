#ifndef VIMETRA_FORMATS_FLV_CFLV_H
#define VIMETRA_FORMATS_FLV_CFLV_H

#include <cstdint>
#include <optional>

#include "formats/CFormat.h"

struct FlvAudioTag;
struct FlvMetaData;
struct FlvVideoTag;

// FLV files: the header, the onMetaData script tag (duration, picture
// size, frame rate, data rates, audio rate and channels), and the first
// audio and video tags, which give what the metadata lacks. Only the first
// tags and the last one (found from the end through its PreviousTagSize)
// are read, whatever the file's size.
class CFlv : public CFormat
{
public:
    explicit CFlv(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(AnalysisProgress* progress) override;
    // Checks the header: "FLV", version 1, a body offset past the header.
    bool Open(const FileHead& head) override;
    static bool Probe(const FileHead& head);

private:
    // The timestamp of the last audio or video tag, in ms, found from the
    // end of the file; 0 when the tags there do not read.
    uint32_t LastTimestamp();
    // Whether a metadata number is there and within [lowest, highest]; one
    // outside marks the record damaged.
    bool Believed(const std::optional<double>& value, double lowest, double highest);
    // audioKbps: the audio track's bitrate, 0 without audio.
    void FillVideo(const FlvMetaData& meta, const FlvVideoTag& video, double seconds, uint32_t audioKbps);
    // Returns the track's bitrate (kbit/s).
    uint32_t FillAudio(const FlvMetaData& meta, const FlvAudioTag& audio, double seconds);

    uint64_t fileLength = 0;
    uint32_t dataOffset = 0;
};

#endif
