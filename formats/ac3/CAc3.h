#ifndef VIMETRA_FORMATS_AC3_CAC3_H
#define VIMETRA_FORMATS_AC3_CAC3_H

#include "formats/CElementaryAudio.h"

// Raw AC-3 and E-AC-3 streams (.ac3, .eac3): found by the sync word behind
// any ID3v2 tags, confirmed by the frames that follow, walked over the
// first megabyte (see SyncFrameScan).
class CAc3 : public CElementaryAudio
{
public:
    explicit CAc3(CMediaInfo* info);
    bool Analyse(AnalysisProgress* progress) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
