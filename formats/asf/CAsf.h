#ifndef VIMETRA_FORMATS_ASF_CASF_H
#define VIMETRA_FORMATS_ASF_CASF_H

#include "formats/CFormat.h"

// ASF files (.wmv, .wma, .asf), recognised by the GUID of the Header object
// that opens them. Reads the Header object only, object by object; the Data
// object that follows it is never read, so the size of the file does not
// matter.
class CAsf : public CFormat
{
public:
    explicit CAsf(CMediaInfo* info) : CFormat(info) {}

    // Fills the record when the Header object is whole and gives a duration
    // and at least one audio or video stream; otherwise leaves it untouched
    // and returns false. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks the Header object's GUID.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);
};

#endif
