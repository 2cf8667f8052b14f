#ifndef VIMETRA_FORMATS_MPEG_CMP3_H
#define VIMETRA_FORMATS_MPEG_CMP3_H

#include <cstddef>
#include <cstdint>

#include "formats/CFormat.h"

class MpegFrameHeader;
class MpegVbrTag;

// MPEG-1, MPEG-2 and MPEG-2.5 audio, Layers I to III, constant or variable
// bitrate (announced by a Xing or VBRI tag, or seen in the frames). Behind
// every ID3v2 tag at the start, the first frame header that the stream
// itself confirms is searched for within 64 KiB. Executables, archives and
// compressed files are not searched.
class CMp3 : public CFormat
{
public:
    explicit CMp3(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(AnalysisProgress* progress) override;
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

    static bool IsFrameHeader(const unsigned char header[4]);

    // How far behind the search start (the end of the ID3v2 tags) the first
    // frame may begin.
    static const size_t kSearchLength = 65536;
    // How much of a stream without a tag is walked frame by frame.
    static const size_t kWalkLength = 1 << 20;

private:
    // Whether a header at offset of buffer (which holds the file from
    // bufferStart, the search start, on) opens a stream: the next frame
    // headers follow at the frame lengths, or a tag fills the frame, or the
    // file is that one frame.
    bool IsConfirmed(const unsigned char* buffer, size_t size, size_t offset, uint64_t bufferStart);
    // Where the audio ends: the end of the file, or the start of an ID3v1
    // tag in its last 128 bytes.
    uint64_t AudioEnd();
    // What the frames of a stream without a tag say: whether their bitrate
    // varies, and how many frames its audio bytes hold.
    struct FrameCount
    {
        bool varies;
        uint64_t frames;  // 0 when the bitrate does not vary
        uint64_t bytes;   // the bytes those frames fill
    };
    // Walks the frame headers from audioStart, over at most kWalkLength
    // bytes; a longer stream's frames are estimated from those walked.
    FrameCount CountFrames(const MpegFrameHeader& header, uint64_t audioStart, uint64_t audioBytes);
    // Appends the audio entry for the stream whose first frame (a tag's
    // frame or audio) header opens, audioHeader being that of the first
    // audio frame, frames the stream's frame count when known (else 0).
    void FillTrack(const MpegFrameHeader& header, const MpegFrameHeader& audioHeader, bool vbr, uint64_t frames,
                   uint64_t audioBytes);

    uint64_t fileLength = 0;
    uint64_t frameStart = 0;  // where Open found the first frame
};

#endif
