#ifndef VIMETRA_FORMATS_AIFF_CAIFF_H
#define VIMETRA_FORMATS_AIFF_CAIFF_H

#include "formats/CFormat.h"

// AIFF and AIFF-C files (IFF form "AIFF" or "AIFC", big-endian). Reads the
// "COMM" chunk and the size of the "SSND" chunk, jumping from chunk to
// chunk, so the size of the file does not matter.
class CAiff : public CFormat
{
public:
    explicit CAiff(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks "FORM", then "AIFF" or "AIFC" at offset 8.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    bool compressed = false;  // AIFF-C
};

#endif
