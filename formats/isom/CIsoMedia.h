#ifndef VIMETRA_FORMATS_ISOM_CISOMEDIA_H
#define VIMETRA_FORMATS_ISOM_CISOMEDIA_H

#include "formats/CFormat.h"

// ISO base media files: MP4, M4A/M4V/M4B, QuickTime MOV, 3GP. Reads the box
// headers and the movie box only: the media data is stepped over by seeking,
// so the size of the file does not matter, and the sample size tables are
// streamed, never held in memory.
class CIsoMedia : public CFormat
{
public:
    explicit CIsoMedia(CMediaInfo* info) : CFormat(info) {}

    // Fills the record from the first video track, every audio track and the
    // subtitle tracks. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Claims files that start with "ftyp" or "moov", and files that start
    // with "mdat", "free", "skip" or "wide" in which a walk over the
    // top-level boxes finds "moov".
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
