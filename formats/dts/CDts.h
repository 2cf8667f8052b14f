#ifndef VIMETRA_FORMATS_DTS_CDTS_H
#define VIMETRA_FORMATS_DTS_CDTS_H

#include "formats/CElementaryAudio.h"

// Raw DTS streams (.dts), DTS-HD too (a core frame followed by an
// extension substream, .dtshd): found by the core's sync word behind any
// ID3v2 tags, confirmed by the frames that follow, walked over the first
// megabyte (see SyncFrameScan).
class CDts : public CElementaryAudio
{
public:
    explicit CDts(CMediaInfo* info);
    bool Analyse(AnalysisProgress* progress) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
