#ifndef VIMETRA_FORMATS_DTS_CDTS_H
#define VIMETRA_FORMATS_DTS_CDTS_H

#include "formats/CElementaryAudio.h"

// Raw DTS streams (.dts), DTS-HD too (a core frame followed by an
// extension substream): found by the core's sync word behind any ID3v2
// tags, confirmed by the frames that follow, walked over the first
// megabyte (see SyncFrameScan). Also the stream of a DTS-HD file (.dtshd):
// "DTSHDHDR", then chunks of an 8-byte name and a 64-bit big-endian size,
// the stream in the one named "STRMDATA".
class CDts : public CElementaryAudio
{
public:
    explicit CDts(CMediaInfo* info);
    bool Analyse(AnalysisProgress* progress) override;
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
