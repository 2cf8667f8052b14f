#ifndef VIMETRA_FORMATS_CELEMENTARYAUDIO_H
#define VIMETRA_FORMATS_CELEMENTARYAUDIO_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/CFormat.h"
#include "formats/codecs/SyncFrameScan.h"

// An audio stream stored as its frames alone (ADTS, AC-3, DTS, AMR): the
// first frame found, the frames walked, one audio track. Each format
// reads its own header and names its codec.
class CElementaryAudio : public CFormat
{
protected:
    CElementaryAudio(CMediaInfo* info, const SyncFrameScan::Format& frames);

    // Whether the head can hold a stream of frames: not an executable,
    // archive or compressed file (which the MPEG audio search passes over
    // too), and a frame header where the search looks.
    static bool MayStart(const FileHead& head, const SyncFrameScan::Format& frames);
    // The first frame behind the ID3v2 tags that the stream confirms.
    bool Open(const FileHead& head) override;
    // The first frame that the stream confirms within kSearchLength of
    // start, the stream ending at end.
    bool FindFirstFrame(uint64_t start, uint64_t end);
    // For a format whose frames are told by its file header (AMR).
    void SetFrames(const SyncFrameScan::Format& format) { frames = &format; }

    // The first frame's header.
    template <class Header>
    bool ReadFirstFrame(Header& header)
    {
        unsigned char bytes[Header::kSize];
        return file->Source().ReadAt(frameStart, bytes, sizeof bytes) == sizeof bytes &&
               header.Parse(bytes, sizeof bytes);
    }
    SyncFrameScan::Count Walk();
    // The record: one audio track of the codec, its length from the frames
    // walked, the bitrate the codec names (the frames' average when it
    // names none: 0), no video, the type.
    void Fill(const SyncFrameScan::Count& count, const std::string& codec, uint16_t channels, uint32_t sampleRate,
              uint32_t nominalKbps, const char* type);

    uint64_t streamEnd = 0;  // the end of the file, or of the chunk that holds the stream
    uint64_t frameStart = 0;

private:
    const SyncFrameScan::Format* frames;
};

#endif
