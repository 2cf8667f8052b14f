#ifndef VIMETRA_FORMATS_AMR_CAMR_H
#define VIMETRA_FORMATS_AMR_CAMR_H

#include "formats/CElementaryAudio.h"

// AMR and AMR-WB speech in the storage format of RFC 4867: "#!AMR\n" or
// "#!AMR-WB\n", then frames of one byte of header (its frame type gives the
// size) and the speech bits, 20 ms each. Single-channel files only.
class CAmr : public CElementaryAudio
{
public:
    explicit CAmr(CMediaInfo* info);
    bool Analyse(AnalysisProgress* progress) override;
    // Checks the magic at the start of the file.
    bool Open(const FileHead& head) override;
    static bool Probe(const FileHead& head);

private:
    bool wide = false;
};

#endif
