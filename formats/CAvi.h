#ifndef VIMETRA_FORMATS_CAVI_H
#define VIMETRA_FORMATS_CAVI_H

#include "formats/CFormat.h"

class CAvi : public CFormat
{
public:
    explicit CAvi(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    bool Open(const wxString& fileName) override;
};

#endif
