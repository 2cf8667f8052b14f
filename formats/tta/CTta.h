#ifndef VIMETRA_FORMATS_TTA_CTTA_H
#define VIMETRA_FORMATS_TTA_CTTA_H

#include <cstdint>

#include "formats/CFormat.h"

// TTA (True Audio) files, "TTA1", also behind ID3v2 tags. Reads the
// 22-byte header and the tags at the end, so the size of the file does not
// matter.
class CTta : public CFormat
{
public:
    explicit CTta(CMediaInfo* info) : CFormat(info) {}

    bool Analyse(AnalysisProgress* progress) override;
    // Checks "TTA1" at the start of the file or right behind its ID3v2 tags.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    uint64_t start = 0;  // offset of the header
};

#endif
