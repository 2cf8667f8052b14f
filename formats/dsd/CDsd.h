#ifndef VIMETRA_FORMATS_DSD_CDSD_H
#define VIMETRA_FORMATS_DSD_CDSD_H

#include "formats/CFormat.h"

struct AudioStreamRecord;

// Direct Stream Digital files: DSF ("DSD " chunk, then "fmt ", see
// DsfHeader) and DSDIFF ("FRM8" form of type "DSD ", big-endian 64-bit
// chunk sizes: "PROP" with the stream's properties, see DsdiffProperties,
// then the "DSD " or "DST " sound data). Both hold the same 1-bit stream,
// which is why one analyser reads them. Reads the headers and steps from
// chunk to chunk, so the size of the file does not matter.
class CDsd : public CFormat
{
public:
    explicit CDsd(CMediaInfo* info) : CFormat(info) {}

    bool Analyse(AnalysisProgress* progress) override;
    // Checks "DSD " at 0 (DSF) or "FRM8" with "DSD " at 12 (DSDIFF).
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    bool ReadDsf(AudioStreamRecord& record);
    bool ReadDsdiff(AudioStreamRecord& record);

    bool dsdiff = false;
};

#endif
