#ifndef VIMETRA_FORMATS_MATROSKA_CMATROSKA_H
#define VIMETRA_FORMATS_MATROSKA_CMATROSKA_H

#include <cstdint>
#include <string>

#include "formats/CFormat.h"

// Matroska and WebM files (an EBML header whose DocType is "matroska" or
// "webm"), read through libebml and libmatroska. Only the Segment's
// SeekHead, Info, Tracks and Tags are read, reached through the SeekHead
// where they do not come before the first Cluster; the Clusters, which hold
// the media, are never walked, so the size of the file does not matter.
class CMatroska : public CFormat
{
public:
    explicit CMatroska(CMediaInfo* info) : CFormat(info), headerEnd(0) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks the EBML header and its DocType.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    std::string docType;  // "matroska" or "webm"
    uint64_t headerEnd;   // where the EBML header ends
};

#endif
