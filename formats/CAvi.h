#ifndef VIMETRA_FORMATS_CAVI_H
#define VIMETRA_FORMATS_CAVI_H

#include "formats/CFormat.h"

// AVI files (RIFF form "AVI "). Looks at the main header, the stream headers
// and the size of the "movi" list only, jumping from chunk to chunk, so the
// size of the file does not matter.
class CAvi : public CFormat
{
public:
    explicit CAvi(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    // Checks "RIFF" ? "AVI LIST" ? "hdrlavih" and leaves the file at offset 28.
    bool Open(const wxString& fileName) override;
};

#endif
