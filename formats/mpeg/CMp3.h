#ifndef VIMETRA_FORMATS_MPEG_CMP3_H
#define VIMETRA_FORMATS_MPEG_CMP3_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "formats/CFormat.h"

class MpegFrameHeader;
class MpegVbrTag;

// MPEG-1, MPEG-2 and MPEG-2.5 audio, Layers I to III, constant or variable
// bitrate (announced by a Xing or VBRI tag, or seen in the frames). Behind
// every ID3v2 tag at the start, the first frame header that the stream
// itself confirms is searched for within 64 KiB, or within 256 KiB when a
// long run of Layer III frames confirms it. Executables, archives and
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
    // frame may begin; up to kFarSearchLength (behind a damaged tag, a
    // picture, junk) when kFarFollowers Layer III frames follow it.
    static const size_t kSearchLength = 65536;
    static const size_t kFarSearchLength = 262144;
    static const int kFarFollowers = 16;
    // How much of a stream without a tag is walked frame by frame.
    static const size_t kWalkLength = 1 << 20;

private:
    // Whether a header at offset of buffer (which holds the file from
    // bufferStart, the search start, on) opens a stream: the next frame
    // headers follow at the frame lengths, or a tag fills the frame, or the
    // file is that one frame. padded: only zero bytes stand before offset.
    bool IsConfirmed(const unsigned char* buffer, size_t size, size_t offset, uint64_t bufferStart, bool padded);
    // Where the audio ends: the end of the file, or the start of an ID3v1
    // tag in its last 128 bytes.
    uint64_t AudioEnd();
    // The frames that follow one another from the audio start, each at the
    // length its predecessor gives, over at most kWalkLength bytes.
    struct FrameWalk
    {
        bool varies;      // their bitrate index changes
        uint64_t frames;  // frames walked
        uint64_t bytes;   // the bytes those frames fill, the last one whole
        uint64_t wholeFrames;  // frames walked that end within what was read
        uint64_t wholeBytes;   // the bytes they fill
        bool toEnd;       // they run to the end of the audio (the last one may be cut)
        bool bounded;     // they run to the end of what was read, short of the audio's end
    };
    FrameWalk WalkFrames(const MpegFrameHeader& header, uint64_t audioStart, uint64_t audioBytes);
    // What the frames of a stream without a tag say: whether their bitrate
    // varies, and how many frames its audio bytes hold.
    struct FrameCount
    {
        bool varies;
        uint64_t frames;  // 0 when the bitrate does not vary
        uint64_t bytes;   // the bytes those frames fill
    };
    // The frames walked; a longer stream's frames are estimated from them.
    static FrameCount CountFrames(const FrameWalk& walk, uint64_t audioBytes);
    // Whether the counts of a tag fit the bytes the file holds behind its
    // frame (within a few percent, or the file cut short of them), the
    // walk of those bytes telling a cut stream from one that stops.
    bool TagFits(const MpegFrameHeader& header, const MpegVbrTag& tag, uint64_t audioBytes,
                 const std::function<const FrameWalk&()>& walk);
    // Appends the audio entry for the stream whose first frame (a tag's
    // frame or audio) header opens, audioHeader being that of the first
    // audio frame, frames the stream's frame count when known (else 0).
    void FillTrack(const MpegFrameHeader& header, const MpegFrameHeader& audioHeader, bool vbr, uint64_t frames,
                   uint64_t audioBytes);

    // size bytes at offset: in the probed head where it holds them, else
    // read into store; null when the file holds fewer.
    const unsigned char* Bytes(uint64_t offset, size_t size, std::unique_ptr<unsigned char[]>& store);

    const FileHead* head = nullptr;  // the probed head, alive while the analysis runs
    uint64_t fileLength = 0;
    uint64_t frameStart = 0;  // where Open found the first frame
};

#endif
