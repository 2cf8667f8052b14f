#ifndef VIMETRA_FORMATS_WAVPACK_CWAVPACK_H
#define VIMETRA_FORMATS_WAVPACK_CWAVPACK_H

#include <cstdint>

#include "formats/CFormat.h"

// WavPack files ("wvpk" blocks, also behind ID3v2 tags). Reads the first
// block through libwavpack (see WavPackStream) and the tags at the end, so
// the size of the file does not matter.
class CWavPack : public CFormat
{
public:
    explicit CWavPack(CMediaInfo* info) : CFormat(info) {}

    bool Analyse(AnalysisProgress* progress) override;
    // Checks "wvpk" at the start of the file or right behind its ID3v2 tags.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    uint64_t start = 0;  // offset of the first block
};

#endif
