#ifndef VIMETRA_FORMATS_AAC_CADTS_H
#define VIMETRA_FORMATS_AAC_CADTS_H

#include "formats/CElementaryAudio.h"

// AAC in ADTS frames, the raw .aac stream: found by its sync word behind
// any ID3v2 tags, confirmed by the frames that follow, walked over its
// first megabyte (see SyncFrameScan).
class CAdts : public CElementaryAudio
{
public:
    explicit CAdts(CMediaInfo* info);
    bool Analyse(AnalysisProgress* progress) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
