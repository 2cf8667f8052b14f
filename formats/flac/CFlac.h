#ifndef VIMETRA_FORMATS_FLAC_CFLAC_H
#define VIMETRA_FORMATS_FLAC_CFLAC_H

#include <cstdint>

#include "formats/CFormat.h"

// Native FLAC files ("fLaC", also behind ID3v2 tags). Reads the metadata
// blocks only (see FlacStreamInfo), so the size of the file does not matter.
// A stream that starts at a frame header, without metadata, is read from
// its first and last frame headers.
class CFlac : public CFormat
{
public:
    explicit CFlac(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks "fLaC" at the start of the file or right behind its ID3v2 tags.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    bool AnalyseFrames();
    // The VORBIS_COMMENT block among the metadata blocks behind "fLaC", as
    // the file's tags: the block headers are walked in the probed head (read
    // through the source beyond it), up to kMaxBlocks of them.
    void ReadComments(uint64_t end);
    // Where the frames that run up to end really end: a run of zeros at the
    // end is no audio, and is marked as what follows the media.
    uint64_t FramesEnd(uint64_t framesStart, uint64_t end);

    uint64_t start = 0;  // offset of "fLaC"
    bool frameStart = false;  // a stream that starts at a frame header
};

#endif
